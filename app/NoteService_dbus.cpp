#include "app/NoteService.h"

#include "app/BusNames.h"
#include "note/frmMain.h"
#include "settings/MessageList.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>

#include <iostream>

namespace {

const QString NoTray =
    QStringLiteral("The desktop has no notification area to bring the note back from, so the note stays on screen.");

class Service : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.notavo.Notavo")
    // Written out so that every argument carries its name for callers
    // reading the introspection; the slots below must match it.
    Q_CLASSINFO("D-Bus Introspection", "<interface name=\"io.notavo.Notavo\">\n"
                                       "  <method name=\"Show\"/>\n"
                                       "  <method name=\"Hide\">\n"
                                       "    <arg name=\"hidden\" type=\"b\" direction=\"out\"/>\n"
                                       "    <arg name=\"reason\" type=\"s\" direction=\"out\"/>\n"
                                       "  </method>\n"
                                       "  <method name=\"Toggle\">\n"
                                       "    <arg name=\"shown\" type=\"b\" direction=\"out\"/>\n"
                                       "    <arg name=\"reason\" type=\"s\" direction=\"out\"/>\n"
                                       "  </method>\n"
                                       "  <method name=\"Next\"/>\n"
                                       "  <method name=\"Previous\"/>\n"
                                       "  <method name=\"AddMessage\">\n"
                                       "    <arg name=\"text\" type=\"s\" direction=\"in\"/>\n"
                                       "    <arg name=\"index\" type=\"i\" direction=\"out\"/>\n"
                                       "  </method>\n"
                                       "  <method name=\"Messages\">\n"
                                       "    <arg name=\"messages\" type=\"as\" direction=\"out\"/>\n"
                                       "  </method>\n"
                                       "  <method name=\"SetSize\">\n"
                                       "    <arg name=\"percent\" type=\"i\" direction=\"in\"/>\n"
                                       "  </method>\n"
                                       "  <signal name=\"Changed\">\n"
                                       "    <arg name=\"index\" type=\"i\"/>\n"
                                       "    <arg name=\"count\" type=\"i\"/>\n"
                                       "  </signal>\n"
                                       "</interface>\n")

public:
    explicit Service(frmMain &note) : m_note(note)
    {
        connect(&m_note, &frmMain::messageShown, this, &Service::noteShown);
        remember();
    }

public slots:
    Q_SCRIPTABLE void Show() { m_note.restoreFromTray(); }

    Q_SCRIPTABLE bool Hide(QString &reason)
    {
        if (refusedWhileBusy())
            return false;
        if (!m_note.hideToTray()) {
            reason = NoTray;
            return false;
        }
        return true;
    }

    Q_SCRIPTABLE bool Toggle(QString &reason)
    {
        if (!m_note.isShownOnScreen()) {
            m_note.restoreFromTray();
            return true;
        }
        return !Hide(reason);
    }

    Q_SCRIPTABLE void Next() { m_note.showNextMessage(); }
    Q_SCRIPTABLE void Previous() { m_note.showPreviousMessage(); }

    Q_SCRIPTABLE int AddMessage(const QString &text)
    {
        // The editor, open, would write its own list over the new message.
        if (refusedWhileBusy())
            return 0;
        // Appended to the list as it is on disk, whatever the note has read.
        const MessageList::Added added = MessageList::append(text, true);
        switch (added.problem) {
        case MessageList::Problem::None:
            break;
        case MessageList::Problem::Full:
            return refuse(BusNames::errorListFull(), added.problem);
        case MessageList::Problem::Empty:
        case MessageList::Problem::LineBreak:
        case MessageList::Problem::TooLong:
            return refuse(BusNames::errorInvalidMessage(), added.problem);
        case MessageList::Problem::Changed:
        case MessageList::Problem::Busy:
        case MessageList::Problem::Unusable:
        case MessageList::Problem::TooLarge:
        case MessageList::Problem::NotSaved:
            return refuse(BusNames::errorNotSaved(), added.problem);
        }
        m_note.showStoredMessage(added.number);
        return added.number;
    }

    Q_SCRIPTABLE QStringList Messages()
    {
        MessageList::rereadStore();
        return MessageList::read();
    }

    // The whole note at that size, at once; kept for the next start.
    Q_SCRIPTABLE void SetSize(int percent)
    {
        if (!m_note.setNoteSize(percent))
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("%1 is not a size of the note: 75, 100, 125, 150, 175 or 200").arg(percent));
    }

signals:
    Q_SCRIPTABLE void Changed(int index, int count);

private:
    int refuse(const QString &name, MessageList::Problem problem)
    {
        sendErrorReply(name, MessageList::describe(problem));
        return 0;
    }

    bool refusedWhileBusy()
    {
        if (!QApplication::activeModalWidget())
            return false;
        sendErrorReply(BusNames::errorBusy(),
                       QStringLiteral("A window of the note waits for an answer; close it first."));
        return true;
    }

    void remember()
    {
        m_index = m_note.shownMessageNumber();
        m_list = m_note.shownMessages();
    }

    void noteShown()
    {
        const QStringList before = m_list;
        const int index = m_index;
        remember();
        if (m_list != before || m_index != index)
            emit Changed(m_index, int(m_list.size()));
    }

    frmMain &m_note;
    QStringList m_list;
    int m_index = 0;
};

} // namespace

namespace NoteService {

std::unique_ptr<QObject> start(frmMain &note)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    auto service = std::make_unique<Service>(note);
    if (!bus.registerObject(BusNames::path(), service.get(),
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals))
        return nullptr;
    // Queued behind a program that holds the name now: the bus hands it to
    // the note the moment that program lets go.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        BusNames::service(), QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        bus.unregisterObject(BusNames::path());
        return nullptr;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceQueued)
        std::cerr << "notavo: another program holds the name " << BusNames::service().toStdString()
                  << " on the session bus; the note takes it as soon as it is free" << std::endl;
    return service;
}

} // namespace NoteService

#include "NoteService_dbus.moc"
