/*
 * Puts the running note on the session bus. start() registers one Service object at the note's
 * path and asks for the note's well-known name, queuing behind any current owner. Each incoming
 * call becomes a scriptable slot. The slot either drives frmMain or works on the stored list and
 * reminders directly, re-reading the store first where the answer must match the file. Refusals go
 * back as bus errors through QDBusContext, after which Qt discards the slot's own return value.
 * Changed comes from comparing a snapshot of the shown list and number with the note each time it
 * reports a message shown; ReminderDue is passed on from the note as it comes.
 */
#include "app/NoteService.h"

#include "app/BusNames.h"
#include "note/frmMain.h"
#include "settings/MessageList.h"
#include "settings/Reminders.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>

#include <iostream>

// One row of Reminders(): the message's number, its rule, when it is next
// due (ISO 8601 local time with its offset; empty when never again).
struct ReminderRow
{
    int number = 0;
    QString rule;
    QString next;
};
// Registered with the meta-type system so QList<ReminderRow> can be a slot's return type; start()
// also registers both with the bus before the object is exported.
Q_DECLARE_METATYPE(ReminderRow)

QDBusArgument &operator<<(QDBusArgument &argument, const ReminderRow &row)
{
    // The field order int, string, string is the (iss) in the Reminders introspection; both
    // operators must keep that order, or the array no longer matches its declared signature.
    argument.beginStructure();
    argument << row.number << row.rule << row.next;
    argument.endStructure();
    return argument;
}

// The read side, which qDBusRegisterMetaType requires even though the service only sends rows.
const QDBusArgument &operator>>(const QDBusArgument &argument, ReminderRow &row)
{
    argument.beginStructure();
    argument >> row.number >> row.rule >> row.next;
    argument.endStructure();
    return argument;
}

namespace {

// The reason Hide gives when the note could not go to the tray; the call itself still succeeds,
// answering false.
const QString NoTray =
    QStringLiteral("The desktop has no notification area to bring the note back from, so the note stays on screen.");

// QDBusContext lets each slot answer the current call with an error through sendErrorReply instead
// of its normal return values.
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
                                       "  <method name=\"SetReminder\">\n"
                                       "    <arg name=\"number\" type=\"i\" direction=\"in\"/>\n"
                                       "    <arg name=\"rule\" type=\"s\" direction=\"in\"/>\n"
                                       "    <arg name=\"next\" type=\"s\" direction=\"out\"/>\n"
                                       "  </method>\n"
                                       "  <method name=\"Reminders\">\n"
                                       "    <arg name=\"reminders\" type=\"a(iss)\" direction=\"out\"/>\n"
                                       "  </method>\n"
                                       "  <method name=\"SetRotation\">\n"
                                       "    <arg name=\"every\" type=\"s\" direction=\"in\"/>\n"
                                       "  </method>\n"
                                       "  <signal name=\"ReminderDue\">\n"
                                       "    <arg name=\"number\" type=\"i\"/>\n"
                                       "  </signal>\n"
                                       "</interface>\n")

public:
    // Takes a first snapshot at once, so the first messageShown emits Changed only if the list or
    // number differs from what was on show at registration.
    explicit Service(frmMain &note) : m_note(note)
    {
        connect(&m_note, &frmMain::messageShown, this, &Service::noteShown);
        connect(&m_note, &frmMain::reminderDue, this, &Service::ReminderDue);
        remember();
    }

public slots:
    // Restores the note whatever its state; there is nothing to refuse, so there are no reply
    // values.
    Q_SCRIPTABLE void Show() { m_note.restoreFromTray(); }

    // Answers hidden=false either as a bus error (a modal window is open) or with reason set when
    // there is no tray; reason stays empty on success.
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

    // Answers whether the note is on screen afterwards. A hidden note is restored (true). A shown
    // one is hidden, so Hide's false becomes true, with Hide's reason. Example: on screen with no
    // tray, Hide fails with NoTray and Toggle answers true, NoTray.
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
        // Each problem maps to one of three bus errors: the list is full, the text itself cannot
        // be a message, or the store could not take it.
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
        // Reached only after a successful append. The note jumps to the new message by its number
        // counted from 1, which is also the answer: 5 when the list held 4.
        m_note.showStoredMessage(added.number);
        return added.number;
    }

    // Drops what the store has cached first, so the caller sees the file as it is now, including
    // writes by other programs.
    Q_SCRIPTABLE QStringList Messages()
    {
        MessageList::rereadStore();
        return MessageList::read();
    }

    // The whole note at that size, at once; kept for the next start.
    Q_SCRIPTABLE void SetSize(int percent)
    {
        // setNoteSize refusing means percent is not one of the steps; the call then fails with
        // InvalidArgs instead of answering.
        if (!m_note.setNoteSize(percent))
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("%1 is not a size of the note: 75, 100, 125, 150, 175 or 200").arg(percent));
    }

    // The reminder methods ------------------------------------------------

    Q_SCRIPTABLE QString SetReminder(int number, const QString &rule)
    {
        QString reason;
        // Parsed first so a bad rule is refused before anything touches the store; reason carries
        // the parser's explanation into the error text.
        const std::optional<Reminder::Rule> parsed = Reminder::parse(rule, &reason);
        if (!parsed) {
            sendErrorReply(BusNames::errorInvalidReminder(),
                           QStringLiteral("'%1' is not a reminder: %2").arg(rule, reason));
            return QString();
        }
        // Written to the store; the note follows it and plans anew.
        const ::Reminders::Result result = ::Reminders::set(number, *parsed, QDateTime::currentDateTime());
        // A number with no message is reported as an invalid reminder, not as a store failure.
        if (result.problem == ::Reminders::Problem::NoMessage) {
            sendErrorReply(BusNames::errorInvalidReminder(), QStringLiteral("There is no message %1.").arg(number));
            return QString();
        }
        if (result.problem == ::Reminders::Problem::Store)
            return refuseText(BusNames::errorNotSaved(), result.storeProblem);
        // The note reloads and plans anew from the store only after a successful write.
        m_note.followStore();
        // Empty when the rule is never due again; otherwise ISO 8601 local time with its offset,
        // the same form the Reminders rows use.
        return result.next ? ::Reminders::isoWithOffset(*result.next) : QString();
    }

    Q_SCRIPTABLE QList<ReminderRow> Reminders()
    {
        // Re-read as in Messages(), so numbers and texts line up with the file and not with the
        // note's last read.
        MessageList::rereadStore();
        // One instant for all rows, so every next time is computed against the same now.
        const QDateTime now = QDateTime::currentDateTime();
        QList<ReminderRow> rows;
        for (const ::Reminders::Line &line : ::Reminders::linesFor(MessageList::read(), ::Reminders::load())) {
            const std::optional<QDateTime> next = ::Reminders::nextDue(line.entry, now);
            // The rule goes back in its normal form, not as it was typed.
            rows << ReminderRow{line.number, Reminder::normalForm(line.entry.rule),
                                next ? ::Reminders::isoWithOffset(*next) : QString()};
        }
        return rows;
    }

    Q_SCRIPTABLE void SetRotation(const QString &every)
    {
        QString reason;
        // A bad rotation is reported under the same invalid-reminder error name as a bad rule.
        const std::optional<Rotation::Interval> interval = Rotation::parse(every, &reason);
        if (!interval) {
            sendErrorReply(BusNames::errorInvalidReminder(),
                           QStringLiteral("'%1' is not a rotation: %2").arg(every, reason));
            return;
        }
        // setRotation reports only success or failure, so a failed write is described as the
        // general NotSaved problem.
        if (!::Reminders::setRotation(*interval)) {
            refuseText(BusNames::errorNotSaved(), MessageList::Problem::NotSaved);
            return;
        }
        m_note.followStore();
    }

signals:
    Q_SCRIPTABLE void Changed(int index, int count);
    Q_SCRIPTABLE void ReminderDue(int number);

private:
    // Sends the error and returns 0, a value Qt discards once an error reply is sent; it only
    // satisfies AddMessage's int return.
    int refuse(const QString &name, MessageList::Problem problem)
    {
        sendErrorReply(name, MessageList::describe(problem));
        return 0;
    }

    // The same as refuse, for slots that return a string.
    QString refuseText(const QString &name, MessageList::Problem problem)
    {
        sendErrorReply(name, MessageList::describe(problem));
        return QString();
    }

    // An open modal window of the note makes the call fail with errorBusy. Returns true when
    // refused, and the caller must then return at once.
    bool refusedWhileBusy()
    {
        if (!QApplication::activeModalWidget())
            return false;
        sendErrorReply(BusNames::errorBusy(),
                       QStringLiteral("A window of the note waits for an answer; close it first."));
        return true;
    }

    // Snapshot of what the note shows; noteShown compares against it.
    void remember()
    {
        m_index = m_note.shownMessageNumber();
        m_list = m_note.shownMessages();
    }

    // Emits Changed only when the shown number or the list differs from the snapshot. Repeated
    // messageShown for the same message stays silent on the bus; adding an eighth message to seven
    // sends a count of 8.
    void noteShown()
    {
        const QStringList before = m_list;
        const int index = m_index;
        remember();
        if (m_list != before || m_index != index)
            emit Changed(m_index, int(m_list.size()));
    }

    // Held by reference: the note must outlive this object, which start() hands to the caller to
    // keep.
    frmMain &m_note;
    QStringList m_list;
    int m_index = 0;
};

} // namespace

namespace NoteService {

// Returns null when there is no session bus, the path cannot be registered or the name request
// fails; a queued name still returns the service.
std::unique_ptr<QObject> start(frmMain &note)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    // Both the row and the list of rows must be known to the bus before the object is exported, so
    // that Reminders() can be sent as a(iss).
    qDBusRegisterMetaType<ReminderRow>();
    qDBusRegisterMetaType<QList<ReminderRow>>();
    auto service = std::make_unique<Service>(note);
    // Only Q_SCRIPTABLE slots and signals are exported, and that covers every public slot and
    // signal above; refuse and the other private helpers stay hidden.
    if (!bus.registerObject(BusNames::path(), service.get(),
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals))
        return nullptr;
    // Queued behind a program that holds the name now: the bus hands it to
    // the note the moment that program lets go.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        BusNames::service(), QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    // The object is taken off the path again, so a failed start leaves nothing registered on the
    // connection.
    if (!reply.isValid()) {
        bus.unregisterObject(BusNames::path());
        return nullptr;
    }
    // A queued name is not an error: the service is returned and starts answering once the bus
    // hands the name over.
    if (reply.value() == QDBusConnectionInterface::ServiceQueued)
        std::cerr << "notavo: another program holds the name " << BusNames::service().toStdString()
                  << " on the session bus; the note takes it as soon as it is free" << std::endl;
    return service;
}

} // namespace NoteService

#include "NoteService_dbus.moc"
