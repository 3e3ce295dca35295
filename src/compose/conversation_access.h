#pragma once

#include "services/data/email.h"

#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

namespace tarvexa::compose {

// The open conversation as compose sees it: what a reply or a forward quotes, and the two
// moves of the viewer that compose needs (close it after a send; open an e-mail for a reply
// the agent wrote). The viewer implements it.
class ConversationAccess
{
public:
    virtual ~ConversationAccess() = default;

    virtual const std::optional<data::Email> &openedEmail() const = 0;
    virtual QString openedBoardId() const = 0;
    virtual const QList<data::Email> &threadEmails() const = 0;
    virtual QCoro::Task<void> closeEmail() = 0;
    virtual QCoro::Task<void> openEmail(data::Email email, QString boardId, bool keepCompose) = 0;
    // A draft opens: the e-mail it answers (or none) becomes the open one, with its thread as
    // read (the answered e-mail and the draft included), without reading anything anew.
    virtual void showForDraft(std::optional<data::Email> repliedTo, QString boardId, QList<data::Email> thread) = 0;
    // A new message replaces the open e-mail: its reading time is stored, nothing stays open.
    virtual void leaveForNewMessage() = 0;
};

} // namespace tarvexa::compose
