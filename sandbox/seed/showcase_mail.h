#pragma once

#include "seed/mail_corpus.h"

namespace tarvexa::sandbox {

// Hand-written mail that every mailbox of kMinimumCount or more e-mails gets once, so that an
// e-mail viewer always has its hard cases at hand: an HTML newsletter with images and tables, a
// plain-text conversation whose quoted history runs deep, and a conversation of three with files
// of several types and sizes (up to about 1 MB) that the user is answering in a draft.
struct ShowcaseMail
{
    static constexpr int kMinimumCount = 50;

    DraftThread newsletter;    // one message, for "new"
    DraftThread quotedHistory; // five plain-text messages, for "new"
    DraftThread withFiles;     // three messages with attachments
    DraftMessage draftReply;   // the user's unfinished answer to withFiles' last message

    static ShowcaseMail make(const Contact &user);
};

// An inline image (data: URL) for the newsletters' banner.
QString newsletterBannerDataUrl();

} // namespace tarvexa::sandbox
