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

const QString ConnectionName = QStringLiteral("notavo-command");

// A connection of the command's own, closed again when the command is done:
// the process may go on to become the note, whose application object must
// find Qt's default session bus untouched.
class CommandBus
{
public:
    CommandBus() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName)) {}
    ~CommandBus() { QDBusConnection::disconnectFromBus(ConnectionName); }
    QDBusConnection &operator*() { return m_bus; }
    QDBusConnection *operator->() { return &m_bus; }

private:
    QDBusConnection m_bus;
};
} // namespace

Reply call(const QString &method, const QVariantList &arguments)
{
    CommandBus bus;
    if (!bus->isConnected())
        return {Reply::NoBus, {}, {}, {}};
    QDBusMessage message =
        QDBusMessage::createMethodCall(BusNames::service(), BusNames::path(), BusNames::interface(), method);
    message.setArguments(arguments);
    // Nothing on the bus starts a note for us: the command line does that.
    message.setAutoStartService(false);
    const QDBusMessage answer = bus->call(message, QDBus::Block, CallTimeoutMs);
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
    CommandBus bus;
    if (!bus->isConnected() || !bus->interface())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!bus->interface()->isServiceRegistered(BusNames::service()).value()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace NoteClient
