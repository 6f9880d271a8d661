// Reminders: the note comes forward when one falls due, marks it until the
// user reacts, sounds again while nobody does, and sleeps in between.
#include "note/frmMain.h"

#include "help/frmHelp.h"
#include "note/PopupMenu.h"
#include "platform/Sound.h"
#include "platform/WallClockTimer.h"
#include "schedule/WallClock.h"
#include "settings/Reminders.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QTimeZone>

namespace {

// While a reminder waits, the alert sounds again this often, this many times.
constexpr qint64 AlertRepeatSeconds = 5 * 60;
constexpr int AlertRepeats = 3;

} // namespace

void frmMain::createReminderControls()
{
    // Beside the Edit button, on the paper below the message: the count line
    // and the message stay as they always are.
    labDue = new QLabel(this);
    labDue->setObjectName(QStringLiteral("labDue"));
    labDue->setGeometry(150, 137, 150, 19);
    labDue->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labDue->setTextFormat(Qt::PlainText);
    // In pixels, as the note's other labels: the note's size scales them all.
    QFont font = labDue->font();
    font.setPixelSize(11);
    font.setBold(true);
    labDue->setFont(font);
    labDue->setStyleSheet(QStringLiteral("color: #a00000"));
    labDue->hide();
    labDue->installEventFilter(this);
    // On the picture, as the other controls, and sized with the note.
    labDue->move(fromPicture(labDue->pos()));
    rememberNaturalLayout();

    // In the menu only while a reminder waits (see showDueMark).
    const auto item = [this](const char *name, const QString &caption, Snooze later) {
        auto *action = new QAction(caption, mnuPopUp);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, later] { snoozeReminder(later); });
        return action;
    };
    mnuSnooze10 = item("mnuSnooze10", QStringLiteral("Remind me again in 10 minutes"), Snooze::TenMinutes);
    mnuSnooze60 = item("mnuSnooze60", QStringLiteral("Remind me again in 1 hour"), Snooze::OneHour);
    mnuSnoozeTomorrow = item("mnuSnoozeTomorrow", QStringLiteral("Remind me again tomorrow"), Snooze::Tomorrow);
    mnuSnoozeSep = new QAction(mnuPopUp);
    mnuSnoozeSep->setObjectName(QStringLiteral("mnuSnoozeSep"));
    mnuSnoozeSep->setSeparator(true);
    showDueMark();
}

void frmMain::setWallClock(std::function<QDateTime()> clock)
{
    m_wallClock = std::move(clock);
}

QDateTime frmMain::wallNow() const
{
    return m_wallClock ? m_wallClock() : QDateTime::currentDateTime();
}

void frmMain::checkReminders()
{
    const QDateTime now = wallNow();
    const QList<Reminders::Entry> entries = Reminders::load();
    const QStringList items = shownMessages();

    if (!m_dueMessage.isEmpty()) {
        // Acknowledged, changed or removed elsewhere (the editor, a command):
        // it no longer waits.
        const std::optional<Reminders::Entry> e = Reminders::find(entries, m_dueMessage);
        const std::optional<QDateTime> missed =
            e ? Reminder::missed(e->rule, e->setAt, e->acknowledged, now, QTimeZone::systemTimeZone()) : std::nullopt;
        // A snooze that came back waits while its message and a rule remain.
        const bool waits = m_dueFromSnooze ? e.has_value() : missed.has_value();
        if (!waits || !items.contains(m_dueMessage)) {
            endDue();
        } else if (m_alertsLeft > 0 && m_nextAlert <= now) {
            --m_alertsLeft;
            m_nextAlert = now.addSecs(AlertRepeatSeconds);
            Sound::play(QStringLiteral("newalert.wav"));
        }
    }

    rotate(now);

    if (m_dueMessage.isEmpty()) {
        // Several due at once come one after another, the earliest first.
        int number = 0;
        QDateTime since;
        for (const Reminders::Line &line : Reminders::linesFor(items, entries)) {
            const std::optional<QDateTime> missed = Reminder::missed(
                line.entry.rule, line.entry.setAt, line.entry.acknowledged, now, QTimeZone::systemTimeZone());
            if (missed && (!number || *missed < since)) {
                number = line.number;
                since = *missed;
            }
        }
        QString snoozed;
        for (const Reminders::Snooze &later : Reminders::snoozes()) {
            if (later.until <= now && items.contains(later.message) && (!number || later.until < since)) {
                number = int(items.indexOf(later.message)) + 1;
                since = later.until;
                snoozed = later.message;
            }
        }
        if (number) {
            if (!snoozed.isEmpty())
                Reminders::endSnooze(snoozed);
            bringForward(number, since);
            m_dueFromSnooze = !snoozed.isEmpty();
        }
    }
    planReminders();
}

void frmMain::bringForward(int number, const QDateTime &since)
{
    m_dueMessage = Messages[number];
    m_dueSince = since;
    m_alertsLeft = AlertRepeats;
    m_nextAlert = wallNow().addSecs(AlertRepeatSeconds);
    MessageIndex = number;
    ShowMessage();
    // What a click on the tray icon does: shown, on top, the alert, the picture.
    UCTrayIcon1_Restore();
    showDueMark();
    emit reminderDue(number);
}

void frmMain::planReminders()
{
    const QDateTime now = wallNow();
    QDateTime wake;
    const auto earlier = [&wake](const QDateTime &at) {
        if (at.isValid() && (!wake.isValid() || at < wake))
            wake = at;
    };
    for (const Reminders::Line &line : Reminders::linesFor(shownMessages(), Reminders::load())) {
        // One that waits now comes forward when the one on show is acknowledged.
        const std::optional<QDateTime> next = Reminders::nextDue(line.entry, now);
        if (next && *next > now)
            earlier(*next);
    }
    for (const Reminders::Snooze &later : Reminders::snoozes()) {
        if (shownMessages().contains(later.message))
            earlier(later.until);
    }
    if (!m_dueMessage.isEmpty() && m_alertsLeft > 0)
        earlier(m_nextAlert);
    earlier(m_nextRotation);

    m_plannedWake = wake;
    if (!wake.isValid()) {
        // Nothing to wake for: no timer at all.
        if (m_reminderTimer)
            m_reminderTimer->stop();
        return;
    }
    if (!m_reminderTimer) {
        m_reminderTimer = new WallClockTimer(this);
        m_reminderTimer->setObjectName(QStringLiteral("reminderTimer"));
        connect(m_reminderTimer, &WallClockTimer::due, this, &frmMain::checkReminders);
        connect(m_reminderTimer, &WallClockTimer::clockChanged, this, &frmMain::checkReminders);
        connect(m_reminderTimer, &WallClockTimer::timeZoneChanged, this, &frmMain::checkReminders);
    }
    if (!m_wallClock)
        m_reminderTimer->wakeAt(wake);
}

void frmMain::rotate(const QDateTime &now)
{
    const qint32 seconds = Reminders::rotation().seconds;
    if (seconds != m_rotationSeconds) {
        m_rotationSeconds = seconds;
        m_nextRotation = seconds ? now.addSecs(seconds) : QDateTime();
    }
    if (!m_rotationSeconds || now < m_nextRotation)
        return;
    m_nextRotation = now.addSecs(m_rotationSeconds);
    if (rotationPaused())
        return;
    // Silently, and round from the last to the first, as the arrows never do.
    MessageIndex = Rotation::nextIndex(MessageIndex, MessageCount);
    ShowMessage();
}

bool frmMain::rotationPaused() const
{
    // The pointer over the note, a dialog of the note open, a reminder waiting.
    const bool pointerOver = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    return pointerOver || QApplication::activeModalWidget() || helpWindow || !m_dueMessage.isEmpty();
}

QString frmMain::endDue()
{
    const QString message = std::exchange(m_dueMessage, QString());
    m_dueFromSnooze = false;
    m_dueSince = QDateTime();
    m_alertsLeft = 0;
    showDueMark();
    return message;
}

void frmMain::acknowledgeReminder()
{
    if (m_dueMessage.isEmpty())
        return;
    const QString message = endDue();
    Reminders::acknowledge(message, wallNow());
    // The next one waiting comes forward; the plan follows the store.
    QMetaObject::invokeMethod(this, &frmMain::checkReminders, Qt::QueuedConnection);
}

void frmMain::snoozeReminder(Snooze later)
{
    if (m_dueMessage.isEmpty())
        return;
    const QString message = endDue();
    const QDateTime now = wallNow();
    QDateTime until;
    switch (later) {
    case Snooze::TenMinutes:
        until = now.addSecs(10 * 60);
        break;
    case Snooze::OneHour:
        until = now.addSecs(60 * 60);
        break;
    case Snooze::Tomorrow: {
        // The same time on the clock tomorrow, whatever the clocks do tonight.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDateTime local = now.toTimeZone(zone);
        until = WallClock::moment(local.date().addDays(1), local.time(), zone);
        break;
    }
    }
    const std::optional<Reminders::Entry> entry = Reminders::find(Reminders::load(), message);
    if (entry && !entry->rule.isOnce()) {
        // A repeating rule stays as it is: this time is acknowledged, and the
        // message comes back once more at the snooze's time, also after a restart.
        Reminders::snooze(message, now, until);
    } else if (const int number = int(shownMessages().indexOf(message)) + 1; number > 0) {
        Reminder::Rule once;
        once.kind = Reminder::Kind::After;
        once.seconds = now.secsTo(until);
        Reminders::set(number, once, now);
    }
    QMetaObject::invokeMethod(this, &frmMain::checkReminders, Qt::QueuedConnection);
}

void frmMain::showDueMark()
{
    const bool due = !m_dueMessage.isEmpty();
    if (labDue) {
        const QDateTime since = m_dueSince.toLocalTime();
        const QString format =
            since.date() == wallNow().toLocalTime().date() ? QStringLiteral("HH:mm") : QStringLiteral("d MMM HH:mm");
        labDue->setText(due ? QStringLiteral("Due %1").arg(since.toString(format)) : QString());
        labDue->setVisible(due);
    }
    if (!mnuSnooze10)
        return;
    // First in the menu while one waits; the menu as it always was otherwise.
    const bool shown = mnuPopUp->actions().contains(mnuSnooze10);
    if (due && !shown)
        mnuPopUp->insertActions(mnuPopUp->actions().value(0),
                                {mnuSnooze10, mnuSnooze60, mnuSnoozeTomorrow, mnuSnoozeSep});
    for (QAction *a : {mnuSnooze10, mnuSnooze60, mnuSnoozeTomorrow, mnuSnoozeSep}) {
        if (!due && shown)
            mnuPopUp->removeAction(a);
    }
}
