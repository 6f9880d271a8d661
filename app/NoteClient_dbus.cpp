#include "app/NoteClient.h"

#include "app/BusNames.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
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
// The owner of the note's name answered, but not as a note does: another
// program took the name.
QString notANote(QDBusConnection &bus)
{
    QString who = QStringLiteral("another program");
    if (QDBusConnectionInterface *daemon = bus.interface()) {
        const QDBusReply<uint> pid = daemon->servicePid(BusNames::service());
        if (pid.isValid())
            who += QStringLiteral(" (process %1)").arg(pid.value());
    }
    return QStringLiteral("the name %1 on the session bus belongs to %2, which does not answer as a note does")
        .arg(BusNames::service(), who);
}

// Arrays and structures as nested QVariantLists, so callers need no bus types.
QVariant plain(const QVariant &value)
{
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    QVariantList out;
    switch (argument.currentType()) {
    case QDBusArgument::ArrayType:
        argument.beginArray();
        while (!argument.atEnd())
            out << plain(argument.asVariant());
        argument.endArray();
        return out;
    case QDBusArgument::StructureType:
        argument.beginStructure();
        while (!argument.atEnd())
            out << plain(argument.asVariant());
        argument.endStructure();
        return out;
    default:
        return argument.asVariant();
    }
}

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
    if (answer.type() == QDBusMessage::ReplyMessage) {
        QVariantList values;
        for (const QVariant &value : answer.arguments())
            values << plain(value);
        return {Reply::Done, values, {}, {}};
    }
    const QString name = answer.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return {Reply::NotRunning, {}, name, answer.errorMessage()};
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        return {Reply::Failed, {}, name, notANote(*bus)};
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
