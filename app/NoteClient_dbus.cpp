#include "app/NoteClient.h"

#include "app/BusNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace NoteClient {

namespace {
// Long enough for a note busy drawing; a shortcut should not hang for good.
constexpr int CallTimeoutMs = 10000;
} // namespace

Reply call(const QString &method, const QVariantList &arguments)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {Reply::NoBus, {}, {}, {}};
    QDBusMessage message =
        QDBusMessage::createMethodCall(BusNames::service(), BusNames::path(), BusNames::interface(), method);
    message.setArguments(arguments);
    // Nothing on the bus starts a note for us: the command line does that.
    message.setAutoStartService(false);
    const QDBusMessage answer = bus.call(message, QDBus::Block, CallTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return {Reply::Done, answer.arguments(), {}, {}};
    const QString name = answer.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return {Reply::NotRunning, {}, name, answer.errorMessage()};
    return {Reply::Failed, {}, name, answer.errorMessage()};
}

bool waitForNote(int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!bus.interface()->isServiceRegistered(BusNames::service()).value()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace NoteClient
