#pragma once

// The QML type registration reads the guarded services pointer, which needs the full type.
#include "frame/app_services.h"
#include "services/data/tag.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>

namespace tarvexa {

struct SettingsData;

// The Tags settings page: the user's custom tags made, renamed, recoloured and deleted in the
// `tags` table, and the system's tags listed read-only. Every failure replaces the lists with
// one error line until the page is entered again.
class TagSettingsPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TagSettingsController)
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(QString error READ error NOTIFY listChanged)
    Q_PROPERTY(QVariantList customTags READ customTags NOTIFY listChanged)
    Q_PROPERTY(QVariantList systemTags READ systemTags NOTIFY listChanged)
    Q_PROPERTY(bool formOpen READ formOpen NOTIFY formChanged)
    Q_PROPERTY(QString formName READ formName WRITE setFormName NOTIFY formChanged)
    Q_PROPERTY(QString formColor READ formColor WRITE setFormColor NOTIFY formChanged)
    Q_PROPERTY(QString formDescription READ formDescription WRITE setFormDescription NOTIFY formChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY formChanged)
    Q_PROPERTY(QString editingId READ editingId NOTIFY editChanged)
    Q_PROPERTY(QString editName READ editName WRITE setEditName NOTIFY editChanged)
    Q_PROPERTY(QString editColor READ editColor WRITE setEditColor NOTIFY editChanged)
    Q_PROPERTY(QString editDescription READ editDescription WRITE setEditDescription NOTIFY editChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY editChanged)
    // The tag whose removal waits for the user's consent; empty while none does.
    Q_PROPERTY(QString pendingRemovalId READ pendingRemovalId NOTIFY removalChanged)
public:
    explicit TagSettingsPage(QObject *parent = nullptr);
    ~TagSettingsPage() override;

    AppServices *app() const { return m_app; }
    void setApp(AppServices *app);
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QVariantList customTags() const;
    QVariantList systemTags() const;
    const QList<data::Tag> &tags() const { return m_tags; }
    bool formOpen() const { return m_formOpen; }
    QString formName() const { return m_formName; }
    void setFormName(const QString &name);
    QString formColor() const { return m_formColor; }
    void setFormColor(const QString &color);
    QString formDescription() const { return m_formDescription; }
    void setFormDescription(const QString &description);
    bool canCreate() const { return !m_formName.trimmed().isEmpty() && !m_busy; }
    QString editingId() const { return m_editingId; }
    QString editName() const { return m_editName; }
    void setEditName(const QString &name);
    QString editColor() const { return m_editColor; }
    void setEditColor(const QString &color);
    QString editDescription() const { return m_editDescription; }
    void setEditDescription(const QString &description);
    bool canSave() const { return !m_editName.trimmed().isEmpty() && !m_busy; }
    QString pendingRemovalId() const { return m_pendingRemovalId; }

    // Entering the page: the user from the auth status, then the tags (the error cleared).
    Q_INVOKABLE void enter();
    Q_INVOKABLE void openForm();
    // Closes the form and keeps what was typed.
    Q_INVOKABLE void cancelForm();
    Q_INVOKABLE void create();
    Q_INVOKABLE void startEdit(const QString &tagId);
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void saveEdit();
    // Removal asks first: the view shows the question while a removal is pending.
    Q_INVOKABLE void requestRemove(const QString &tagId);
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void cancelRemove();

Q_SIGNALS:
    void appChanged();
    void listChanged();
    void formChanged();
    void editChanged();
    void removalChanged();
    // A write finished (created, saved or removed) or failed.
    void writeFinished();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> insertTag(QString name, QString color, QJsonValue description);
    QCoro::Task<void> updateTag(QString tagId, QString name, QString color, QJsonValue description);
    QCoro::Task<void> deleteTag(QString tagId);
    void fail(const QString &text);
    void resetForm();
    bool isSystem(const QString &tagId) const;

    QPointer<AppServices> m_app;
    std::shared_ptr<SettingsData> m_data;
    QString m_userId;
    QList<data::Tag> m_tags;
    bool m_loading = false;
    bool m_busy = false;
    QString m_error;
    bool m_formOpen = false;
    QString m_formName;
    QString m_formColor;
    QString m_formDescription;
    QString m_editingId;
    QString m_editName;
    QString m_editColor;
    QString m_editDescription;
    QString m_pendingRemovalId;
    quint64 m_generation = 0;   // an entry's reads; a newer entry's win
};

} // namespace tarvexa
