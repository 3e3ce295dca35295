/*
 * Holds the state of the compose form and turns user actions into signals that its owner carries
 * out. Edits to recipients, files, references, subject, mode, draft id and body end in
 * contentChanged, which the autosave listens to. Recipient and sending changes also pass through
 * updateSendState(), which works out whether the form can be sent. The body lives in the form's
 * own document until a view supplies one, and setBodyDocument() moves the content between the two,
 * so the body must be reached through document().
 */
#include "compose/compose_form.h"

#include "compose/compose_body.h"
#include "i18n/message_catalog.h"

#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace tarvexa {

namespace {

// Must equal the line compose::forwardBody() writes before a forwarded message, or hasContent()
// takes the quoted text for the user's own.
const QString kForwardMarker = QStringLiteral("---------- Forwarded message ---------");

// Assigns and reports a change, for the many plain properties of the form.
template <typename T, typename Signal>
bool assign(ComposeForm *form, T &member, const T &value, Signal signal)
{
    // An equal value emits nothing and returns false, so the setters raise contentChanged only for
    // real changes.
    if (member == value)
        return false;
    member = value;
    Q_EMIT(form->*signal)();
    return true;
}

} // namespace

ComposeForm::ComposeForm(QObject *parent)
    : QObject(parent)
{
    for (RecipientField *field : {&m_to, &m_cc, &m_bcc}) {
        connect(field, &RecipientField::addressesChanged, this, &ComposeForm::updateSendState);
        connect(field, &RecipientField::addressesChanged, this, &ComposeForm::contentChanged);
    }
    connect(&m_files, &AttachedFiles::countChanged, this, &ComposeForm::contentChanged);
    connect(&m_refs, &AttachedRefs::countChanged, this, &ComposeForm::contentChanged);
    // The form's own document is watched for its whole life; a view's document only while it is
    // attached.
    watchDocument(&m_ownDocument);
    connect(&m_agent, &ComposeAgentMode::activeChanged, this, &ComposeForm::extendModeChanged);
    connect(&m_agent, &ComposeAgentMode::loadingChanged, this, &ComposeForm::extendLoadingChanged);
    connect(&m_agent, &ComposeAgentMode::focusBodyRequested, this, &ComposeForm::focusBodyRequested);
    connect(&m_agent, &ComposeAgentMode::caretRequested, this, &ComposeForm::bodyCaretRequested);
    connect(&m_agent, &ComposeAgentMode::submitted, this, &ComposeForm::extendSubmitted);
    connect(&m_closeConfirmation, &ComposeCloseConfirmation::shownChanged, this, &ComposeForm::confirmShownChanged);
    connect(&m_closeConfirmation, &ComposeCloseConfirmation::closeRequested, this, &ComposeForm::closeRequested);
    connect(&m_closeConfirmation, &ComposeCloseConfirmation::discardRequested, this, &ComposeForm::discardRequested);
}

// Out of line: QPointer converts only with the complete types, which the header leaves out.
MessageCatalog *ComposeForm::catalog() const
{
    return m_catalog;
}

QQuickTextDocument *ComposeForm::bodyDocument() const
{
    return m_quickDocument;
}

ComposeForm::~ComposeForm() = default;

void ComposeForm::setMode(const QString &mode)
{
    // The mode is part of the autosave snapshot and also decides what hasContent() counts, so it
    // is a content change.
    if (assign(this, m_mode, mode, &ComposeForm::modeChanged))
        Q_EMIT contentChanged();
}

void ComposeForm::setSendAsUser(const QString &user)
{
    assign(this, m_sendAsUser, user, &ComposeForm::sendAsUserChanged);
}

void ComposeForm::setReplyMode(bool on)
{
    assign(this, m_replyMode, on, &ComposeForm::isReplyModeChanged);
}

void ComposeForm::setEditingDraftId(const QString &id)
{
    if (assign(this, m_editingDraftId, id, &ComposeForm::editingDraftIdChanged))
        Q_EMIT contentChanged();
}

void ComposeForm::setSending(bool on)
{
    if (assign(this, m_sending, on, &ComposeForm::sendingChanged))
        updateSendState();
}

void ComposeForm::setSaving(bool on)
{
    assign(this, m_saving, on, &ComposeForm::savingChanged);
}

void ComposeForm::setSubject(const QString &subject)
{
    if (assign(this, m_subject, subject, &ComposeForm::subjectChanged))
        Q_EMIT contentChanged();
}

void ComposeForm::setShowBcc(bool on)
{
    // No contentChanged here: the snapshot does not store this flag, and restoring derives it from
    // the Bcc addresses.
    assign(this, m_showBcc, on, &ComposeForm::showBccChanged);
}

void ComposeForm::setDragOver(bool on)
{
    assign(this, m_dragOver, on, &ComposeForm::dragOverChanged);
}

bool ComposeForm::canSend() const
{
    return m_canSend;
}

QString ComposeForm::invalidAddress() const
{
    return m_invalidAddress;
}

QString ComposeForm::invalidMessage() const
{
    // Without a catalog there is no text to show, even when an address is invalid.
    if (m_invalidAddress.isEmpty() || !m_catalog)
        return {};
    return m_catalog->t(QStringLiteral("compose.invalidAddress"),
                        {{QStringLiteral("address"), m_invalidAddress}});
}

void ComposeForm::setCatalog(MessageCatalog *catalog)
{
    if (m_catalog == catalog)
        return;
    if (m_catalog)
        disconnect(m_catalog, nullptr, this, nullptr);
    m_catalog = catalog;
    // The message is translated, so a new language changes it although the address stays the same.
    if (catalog)
        connect(catalog, &MessageCatalog::localeChanged, this, &ComposeForm::invalidAddressChanged);
    Q_EMIT catalogChanged();
    Q_EMIT invalidAddressChanged();
}

// Reports the first invalid address, searching To, then Cc, then Bcc. Sending needs at least one
// To address, no invalid one and no send in progress; a form with only Cc addresses cannot be
// sent.
void ComposeForm::updateSendState()
{
    QString invalid;
    for (const RecipientField *field : {&m_to, &m_cc, &m_bcc}) {
        invalid = field->firstInvalid();
        if (!invalid.isEmpty())
            break;
    }
    const bool sendable = m_to.count() > 0 && !m_sending && invalid.isEmpty();
    assign(this, m_invalidAddress, invalid, &ComposeForm::invalidAddressChanged);
    assign(this, m_canSend, sendable, &ComposeForm::canSendChanged);
}

void ComposeForm::setBodyDocument(QQuickTextDocument *document)
{
    if (m_quickDocument == document)
        return;
    // Taken before m_viewDocument changes, since document() depends on it.
    QTextDocument *from = this->document();
    QTextDocument *to = document && document->textDocument() ? document->textDocument() : &m_ownDocument;
    if (m_viewDocument)
        disconnect(m_viewDocument, nullptr, this, nullptr);
    // With the same document on both sides, clearing the target would erase the text being moved.
    if (from != to) {
        // A fragment keeps every format, the agent spans' marks included, which HTML would drop.
        const QTextDocumentFragment content(from);
        // Cleared even when there is nothing to insert, so that text left in the target does not
        // become the body.
        to->clear();
        if (!from->isEmpty())
            QTextCursor(to).insertFragment(content);
        if (from == &m_ownDocument)
            m_ownDocument.clear();
    }
    m_quickDocument = document;
    // Null means the form's own document is in use, which needs no further connection as the
    // constructor already made it.
    m_viewDocument = to == &m_ownDocument ? nullptr : to;
    if (m_viewDocument)
        watchDocument(m_viewDocument);
    Q_EMIT bodyDocumentChanged();
}

void ComposeForm::releaseBodyDocument(QQuickTextDocument *document)
{
    // Only the view currently attached can detach. If a new view has taken over, a late release by
    // the old one does nothing.
    if (document && m_quickDocument == document)
        setBodyDocument(nullptr);
}

void ComposeForm::watchDocument(QTextDocument *document)
{
    connect(document, &QTextDocument::contentsChanged, this, &ComposeForm::contentChanged);
}

QTextDocument *ComposeForm::document() const
{
    if (m_viewDocument)
        return m_viewDocument.data();
    // The cast lets const callers such as formData() and compose::snapshotOf() share this
    // accessor; they only read from the document.
    return const_cast<QTextDocument *>(&m_ownDocument);
}

// Only the keys present are applied, so {"subject": "Hi"} keeps the recipients and the body.
// Half-typed recipient text is the exception: it is dropped in all three fields whether or not
// their key is given.
void ComposeForm::populate(const QVariantMap &values)
{
    const QList<std::pair<QString, RecipientField *>> fields = {
        {QStringLiteral("to"), &m_to}, {QStringLiteral("cc"), &m_cc}, {QStringLiteral("bcc"), &m_bcc}};
    for (const auto &[key, field] : fields) {
        if (values.contains(key))
            field->setAddresses(values.value(key).toStringList());
        field->setPendingText({});
    }
    if (values.contains(QStringLiteral("subject")))
        setSubject(values.value(QStringLiteral("subject")).toString());
    if (values.contains(QStringLiteral("attachmentRefs"))) {
        QList<compose::AttachmentRef> refs;
        for (const QVariant &ref : values.value(QStringLiteral("attachmentRefs")).toList())
            refs << AttachedRefs::fromVariant(ref);
        m_refs.setRefs(refs);
    }
    if (values.contains(QStringLiteral("showBcc")))
        setShowBcc(values.value(QStringLiteral("showBcc")).toBool());
    if (values.contains(QStringLiteral("body")))
        compose::setBodyHtml(document(), values.value(QStringLiteral("body")).toString());
}

// Mode, draft id, sender, reply mode and the sending and saving flags are kept; the caller has to
// set them for the next message.
void ComposeForm::reset()
{
    for (RecipientField *field : {&m_to, &m_cc, &m_bcc})
        field->clear();
    setSubject({});
    m_files.clear();
    m_refs.setRefs({});
    document()->clear();
    setShowBcc(false);
    setDragOver(false);
    m_agent.reset();
    m_closeConfirmation.clear();
}

// Agent spans are instructions and do not count as the user's text. The autosave keeps or removes
// its file by this answer.
bool ComposeForm::hasContent() const
{
    QString text = compose::bodyTextWithoutSpans(document());
    if (m_mode == u"forward") {
        const qsizetype marker = text.indexOf(kForwardMarker);
        // Cuts at the first marker, so several forwarded messages drop out together. "Hi" above
        // the marker counts as content; a forward with only blank lines above it does not. If the
        // user deleted the marker line, all the text counts.
        if (marker >= 0)
            text.truncate(marker);
    }
    if (!text.trimmed().isEmpty())
        return true;
    // A subject or a To address counts only in a new message, because replies and forwards can
    // start with them filled in.
    return m_mode == u"new" && (!m_subject.trimmed().isEmpty() || m_to.count() > 0);
}

compose::ComposeFormData ComposeForm::formData() const
{
    // The body is plain text with the agent spans included; for its formatting, read the document
    // instead.
    return {m_to.addresses(), m_cc.addresses(), m_bcc.addresses(), m_subject,
            compose::bodyText(document()), m_files.files(), m_refs.refs()};
}

void ComposeForm::focusBody()
{
    Q_EMIT focusBodyRequested();
}

void ComposeForm::send(bool complete)
{
    // canSend() is false while a send runs, so a second click does nothing. The owner must call
    // setSending() for that to hold.
    if (canSend())
        Q_EMIT sendRequested(complete);
}

void ComposeForm::saveDraft()
{
    if (!m_saving)
        Q_EMIT saveDraftRequested();
}

void ComposeForm::deleteDraft()
{
    if (!m_editingDraftId.isEmpty())
        Q_EMIT deleteDraftRequested(m_editingDraftId);
}

void ComposeForm::addFiles(const QList<QUrl> &urls)
{
    // Nothing is emitted here; the list's countChanged leads to contentChanged through the
    // constructor's connection.
    m_files.append(compose::localFiles(urls));
}

void ComposeForm::removeFile(int index)
{
    m_files.remove(index);
}

void ComposeForm::removeRef(int index)
{
    m_refs.remove(index);
}

} // namespace tarvexa
