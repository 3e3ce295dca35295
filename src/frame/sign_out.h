#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

Q_MOC_INCLUDE("frame/app_services.h")

namespace tarvexa {

class AppServices;

// Signs out here and at the backend, then opens the sign-in page (or `target`, an address of the
// sign-in page with its return route). The session is dropped here even when the backend cannot
// be told.
QCoro::Task<void> signOutAndLeave(QPointer<AppServices> app, QString target = QStringLiteral("/login"));

// The same for a view: a button's handler calls run().
class SignOutAction : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvexa::AppServices *app MEMBER m_app)
public:
    using QObject::QObject;

    Q_INVOKABLE void run();

private:
    QPointer<AppServices> m_app;
};

} // namespace tarvexa
