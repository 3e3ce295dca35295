#pragma once

#include "compose/compose_agent_mode.h"
#include "compose/compose_attachments.h"
#include "compose/compose_close_confirmation.h"
#include "compose/compose_form_data.h"
#include "compose/recipient_field.h"

#include <QObject>
#include <QPointer>
#include <QTextDocument>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("i18n/message_catalog.h")
Q_MOC_INCLUDE(<QtQuick/QQuickTextDocument>)

class QQuickTextDocument;

namespace tarvexa {

class MessageCatalog;

// Everything the compose form holds; the QML view only lays it out and binds. Agent mode and
// the close question are parts of their own (agentMode, closeConfirmation), reachable here too
// under the names the session and the view use. The session that opens the form sets mode,
// sender and progress and listens to the request signals; it never reaches into the view.
//
// The body is rich text. The view's text area hands its document over (bodyDocument); until it
// does, after the view is gone, and in tests, the form works on a document of its own.
class ComposeForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString sendAsUser READ sendAsUser WRITE setSendAsUser NOTIFY sendAsUserChanged)
    Q_PROPERTY(bool isReplyMode READ isReplyMode WRITE setReplyMode NOTIFY isReplyModeChanged)
    Q_PROPERTY(QString editingDraftId READ editingDraftId WRITE setEditingDraftId NOTIFY editingDraftIdChanged)
    Q_PROPERTY(bool sending READ sending WRITE setSending NOTIFY sendingChanged)
    Q_PROPERTY(bool saving READ saving WRITE setSaving NOTIFY savingChanged)
    Q_PROPERTY(tarvexa::RecipientField *to READ to CONSTANT)
    Q_PROPERTY(tarvexa::RecipientField *cc READ cc CONSTANT)
    Q_PROPERTY(tarvexa::RecipientField *bcc READ bcc CONSTANT)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(bool showBcc READ showBcc WRITE setShowBcc NOTIFY showBccChanged)
    Q_PROPERTY(tarvexa::AttachedFiles *files READ files CONSTANT)
    Q_PROPERTY(tarvexa::AttachedRefs *refs READ refs CONSTANT)
    Q_PROPERTY(bool dragOver READ dragOver WRITE setDragOver NOTIFY dragOverChanged)
    Q_PROPERTY(tarvexa::ComposeAgentMode *agentMode READ agentMode CONSTANT)
    Q_PROPERTY(tarvexa::ComposeCloseConfirmation *closeConfirmation READ closeConfirmation CONSTANT)
    Q_PROPERTY(bool extendMode READ extendMode WRITE setExtendMode NOTIFY extendModeChanged)
    Q_PROPERTY(bool extendLoading READ extendLoading WRITE setExtendLoading NOTIFY extendLoadingChanged)
    Q_PROPERTY(bool confirmShown READ confirmShown NOTIFY confirmShownChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    // The first recipient that cannot be an address, and the sentence asking to fix it.
    Q_PROPERTY(QString invalidAddress READ invalidAddress NOTIFY invalidAddressChanged)
    Q_PROPERTY(QString invalidMessage READ invalidMessage NOTIFY invalidAddressChanged)
    Q_PROPERTY(tarvexa::MessageCatalog *catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)
    Q_PROPERTY(QQuickTextDocument *bodyDocument READ bodyDocument WRITE setBodyDocument NOTIFY bodyDocumentChanged)
public:
    explicit ComposeForm(QObject *parent = nullptr);
    ~ComposeForm() override;

    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    QString sendAsUser() const { return m_sendAsUser; }
    void setSendAsUser(const QString &user);
    bool isReplyMode() const { return m_replyMode; }
    void setReplyMode(bool on);
    QString editingDraftId() const { return m_editingDraftId; }
    void setEditingDraftId(const QString &id);
    bool sending() const { return m_sending; }
    void setSending(bool on);
    bool saving() const { return m_saving; }
    void setSaving(bool on);
    RecipientField *to() { return &m_to; }
    RecipientField *cc() { return &m_cc; }
    RecipientField *bcc() { return &m_bcc; }
    QString subject() const { return m_subject; }
    void setSubject(const QString &subject);
    bool showBcc() const { return m_showBcc; }
    void setShowBcc(bool on);
    AttachedFiles *files() { return &m_files; }
    AttachedRefs *refs() { return &m_refs; }
    bool dragOver() const { return m_dragOver; }
    void setDragOver(bool on);
    ComposeAgentMode *agentMode() { return &m_agent; }
    ComposeCloseConfirmation *closeConfirmation() { return &m_closeConfirmation; }
    bool extendMode() const { return m_agent.active(); }
    Q_INVOKABLE void setExtendMode(bool on) { m_agent.setActive(on); }
    bool extendLoading() const { return m_agent.loading(); }
    Q_INVOKABLE void setExtendLoading(bool on) { m_agent.setLoading(on); }
    bool confirmShown() const { return m_closeConfirmation.shown(); }
    bool canSend() const;
    QString invalidAddress() const;
    QString invalidMessage() const;
    MessageCatalog *catalog() const;
    void setCatalog(MessageCatalog *catalog);
    QQuickTextDocument *bodyDocument() const;
    // The view's text area hands its document over as it appears, and takes it back
    // (releaseBodyDocument) before it goes: the body moves between the form's own document and
    // the view's each time, so the form outlives its views without losing a word.
    void setBodyDocument(QQuickTextDocument *document);
    Q_INVOKABLE void releaseBodyDocument(QQuickTextDocument *document);

    // The document the body lives in (the view's once handed over).
    QTextDocument *document() const;

    // Sets each of to, cc, bcc, subject, attachmentRefs, showBcc and body that `values` holds;
    // `body` is HTML whose line feeds become line breaks. Clears what is being typed in the
    // recipient fields; local files stay.
    Q_INVOKABLE void populate(const QVariantMap &values);
    // Empties every field and hides Bcc, the drop overlay, agent mode and the close question.
    Q_INVOKABLE void reset();
    // Whether closing would lose something the user wrote (quoted and forwarded text aside).
    Q_INVOKABLE bool hasContent() const;
    compose::ComposeFormData formData() const;

    Q_INVOKABLE void focusBody();
    // The view reports the body's selection (or caret, start == end) as it changes.
    Q_INVOKABLE void setBodySelection(int start, int end) { m_agent.setSelection(start, end); }
    Q_INVOKABLE void insertExtendSpan() { m_agent.insertSpan(); }
    Q_INVOKABLE void agentButton() { m_agent.toggle(); }
    Q_INVOKABLE void submitExtend() { m_agent.submit(); }

    Q_INVOKABLE void triggerCloseConfirm() { m_closeConfirmation.show(); }
    Q_INVOKABLE void clearConfirm() { m_closeConfirmation.clear(); }
    // ✕ and Cancel: asks first when something would be lost.
    Q_INVOKABLE void requestClose() { m_closeConfirmation.requestClose(); }
    Q_INVOKABLE void dontSave() { m_closeConfirmation.dontSave(); }
    // Send buttons: ignored while sending is not allowed.
    Q_INVOKABLE void send(bool complete);
    Q_INVOKABLE void saveDraft();
    Q_INVOKABLE void deleteDraft();

    Q_INVOKABLE void addFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void removeFile(int index);
    Q_INVOKABLE void removeRef(int index);

Q_SIGNALS:
    void sendRequested(bool complete);
    void saveDraftRequested();
    void discardRequested();
    void closeRequested();
    void deleteDraftRequested(const QString &draftId);
    void extendSubmitted(const QString &responseText, const QString &extendText);
    void focusBodyRequested();
    // The view puts the body's caret here (after a span was inserted).
    void bodyCaretRequested(int position);
    // Something the user wrote or attached changed (recipients, subject, body, files, refs).
    void contentChanged();

    void modeChanged();
    void sendAsUserChanged();
    void isReplyModeChanged();
    void editingDraftIdChanged();
    void sendingChanged();
    void savingChanged();
    void subjectChanged();
    void showBccChanged();
    void dragOverChanged();
    void extendModeChanged();
    void extendLoadingChanged();
    void confirmShownChanged();
    void canSendChanged();
    void invalidAddressChanged();
    void catalogChanged();
    void bodyDocumentChanged();

private:
    void updateSendState();
    void watchDocument(QTextDocument *document);

    QString m_mode = QStringLiteral("reply");
    QString m_sendAsUser;
    bool m_replyMode = false;
    QString m_editingDraftId;
    bool m_sending = false;
    bool m_saving = false;
    RecipientField m_to;
    RecipientField m_cc;
    RecipientField m_bcc;
    QString m_subject;
    bool m_showBcc = false;
    AttachedFiles m_files;
    AttachedRefs m_refs;
    bool m_dragOver = false;
    bool m_canSend = false;
    QString m_invalidAddress;
    QPointer<MessageCatalog> m_catalog;
    QTextDocument m_ownDocument;
    QPointer<QQuickTextDocument> m_quickDocument;
    QPointer<QTextDocument> m_viewDocument;
    ComposeAgentMode m_agent{[this] { return document(); }};
    ComposeCloseConfirmation m_closeConfirmation{[this] { return hasContent(); }};
};

} // namespace tarvexa
