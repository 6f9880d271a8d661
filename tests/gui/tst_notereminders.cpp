// The note when a reminder falls due, on a wall clock the test moves: it
// comes forward with the message, marks it, sounds, offers the snoozes, and
// lets go when the user reacts.
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "editor/frmEditMessages.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/WallClockTimer.h"
#include "settings/MessageList.h"
#include "settings/Reminders.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {

const QDateTime T0 = QDateTime(QDate(2030, 3, 4), QTime(12, 0), Qt::UTC);

Reminder::Rule rule(const char *text)
{
    return *Reminder::parse(QLatin1String(text));
}

int count(const QStringList &played, const char *name)
{
    return int(played.count(QLatin1String(name)));
}

} // namespace

class TestNoteReminders : public QObject
{
    Q_OBJECT

private:
    std::optional<TemporaryStore> m_store;
    QDateTime m_now;

    // The note on a list of three, its wall clock the test's.
    void startNote(frmMain &note)
    {
        note.setWallClock([this] { return m_now; });
        note.Load();
        note.show();
        QCoreApplication::processEvents();
    }

    // The note on the second message, going round every 5 minutes, the
    // pointer away from it.
    void startRotating(frmMain &note)
    {
        QVERIFY(Reminders::setRotation(*Rotation::parse(QStringLiteral("5m"))));
        QVERIFY(MessageList::storeShownNumber(2));
        QCursor::setPos(QPoint(-100, -100));
        startNote(note);
        note.move(100, 100);
    }

    static QLabel *dueMark(frmMain &note) { return note.findChild<QLabel *>(QStringLiteral("labDue")); }

    // The menu's items before "Edit messages", "-" for a separator.
    static QStringList visibleSnoozes(frmMain &note)
    {
        QStringList items;
        for (QAction *a : note.findChild<QMenu *>(QStringLiteral("mnuPopUp"))->actions()) {
            if (a->objectName() == QLatin1String("mnuBewerkBerichten"))
                break;
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        return items;
    }

private slots:
    void initTestCase() { ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR)); }

    void init()
    {
        QVERIFY(m_store.emplace().isValid());
        QCOMPARE(int(MessageList::replace({"een", "twee", "drie"})), int(MessageList::Problem::None));
        m_now = T0;
    }

    void cleanup() { m_store.reset(); }

    // No reminder: nothing planned, no timer made, nothing marked.
    void idleWithoutReminders()
    {
        frmMain note;
        startNote(note);
        QVERIFY(!note.plannedWake().isValid());
        QVERIFY(!note.findChild<WallClockTimer *>());
        QVERIFY(!dueMark(note)->isVisible());
        QVERIFY(visibleSnoozes(note).isEmpty());
    }

    void dueComesForwardMarkedAndSounds()
    {
        Reminders::set(3, rule("in 10m"), T0);
        RecordingSoundPlayer sounds;
        frmMain note;
        const NoteControls ui(note);
        QSignalSpy due(&note, &frmMain::reminderDue);
        startNote(note);
        QCOMPARE(note.plannedWake(), T0.addSecs(600));
        QCOMPARE(ui.labMessage->text(), QStringLiteral("een"));
        note.hide(); // in the tray

        m_now = T0.addSecs(601);
        note.checkReminders();
        QVERIFY(note.isVisible());
        QCOMPARE(ui.labMessage->text(), QStringLiteral("drie"));
        QCOMPARE(ui.labMessageCount->text(), QStringLiteral("(3 van de 3 berichten)"));
        QVERIFY(dueMark(note)->isVisible());
        QCOMPARE(dueMark(note)->text(),
                 QStringLiteral("Due ") + T0.addSecs(600).toLocalTime().toString(QStringLiteral("HH:mm")));
        QCOMPARE(count(sounds.played, "newalert.wav"), 1);
        QCOMPARE(due.size(), 1);
        QCOMPARE(due.at(0).at(0).toInt(), 3);
        QCOMPARE(visibleSnoozes(note), (QStringList{"Remind me again in 10 minutes", "Remind me again in 1 hour",
                                                    "Remind me again tomorrow", "-"}));

        // A click on the note: acknowledged, and a once-rule is done.
        QTest::mouseClick(ui.labMessage, Qt::LeftButton);
        QVERIFY(!dueMark(note)->isVisible());
        QVERIFY(visibleSnoozes(note).isEmpty());
        SettingsStore::refresh();
        QVERIFY(Reminders::load().isEmpty());
        QCOMPARE(ui.labMessageCount->text(), QStringLiteral("(3 van de 3 berichten)"));
    }

    // Nobody reacts: the alert again every 5 minutes, three times, then quiet.
    void threeRepeatsThenQuiet()
    {
        Reminders::set(2, rule("every 1h"), T0);
        RecordingSoundPlayer sounds;
        frmMain note;
        startNote(note);
        m_now = T0.addSecs(3600);
        note.checkReminders();
        QCOMPARE(count(sounds.played, "newalert.wav"), 1);
        for (int repeat = 1; repeat <= 3; ++repeat) {
            QCOMPARE(note.plannedWake(), T0.addSecs(3600 + repeat * 300));
            m_now = note.plannedWake();
            note.checkReminders();
            QCOMPARE(count(sounds.played, "newalert.wav"), 1 + repeat);
        }
        // Quiet now, nothing to wake for while it waits; still marked, also
        // past the rule's next hour.
        QVERIFY(!note.plannedWake().isValid());
        m_now = T0.addSecs(7200 + 1);
        note.checkReminders();
        QCOMPARE(count(sounds.played, "newalert.wav"), 4);
        QVERIFY(dueMark(note)->isVisible());
    }

    // A snooze brings the message back after its time. A repeating rule stays
    // as it is (that time counts as acknowledged); a once-rule becomes the
    // snooze's own.
    void snooze_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qint64>("back"); // seconds from the snooze to its coming back
        // Due at T0 (every 2 hours from two days before), next at T0 + 2 h in
        // any time zone: only the snooze can bring it back within the hour.
        QTest::newRow("10 minutes, repeating")
            << QStringLiteral("mnuSnooze10") << QStringLiteral("every 2h") << QStringLiteral("every 2h") << qint64(600);
        QTest::newRow("1 hour, repeating") << QStringLiteral("mnuSnooze60") << QStringLiteral("every 2h")
                                           << QStringLiteral("every 2h") << qint64(3600);
        QTest::newRow("10 minutes, once")
            << QStringLiteral("mnuSnooze10") << QStringLiteral("in 10m") << QStringLiteral("in 10m") << qint64(600);
        QTest::newRow("tomorrow, once") << QStringLiteral("mnuSnoozeTomorrow") << QStringLiteral("2030-03-01 09:00")
                                        << QStringLiteral("in 1d") << qint64(86400);
        // Due at T0 on the clock of whatever zone runs the test, next a week later.
        const QDateTime local = T0.toLocalTime();
        const QString weekly =
            QStringLiteral("weekly %1 %2")
                .arg(QStringList{"mon", "tue", "wed", "thu", "fri", "sat", "sun"}.at(local.date().dayOfWeek() - 1),
                     local.toString(QStringLiteral("HH:mm")));
        QTest::newRow("tomorrow, repeating")
            << QStringLiteral("mnuSnoozeTomorrow") << weekly << weekly << qint64(86400);
    }

    void snooze()
    {
        QFETCH(QString, action);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(qint64, back);
        Reminders::set(1, ::rule(before.toLatin1().constData()), T0.addDays(-2));
        RecordingSoundPlayer sounds;
        frmMain note;
        startNote(note);
        QVERIFY(dueMark(note)->isVisible());
        m_now = T0.addSecs(42);
        note.findChild<QAction *>(action)->trigger();
        QVERIFY(!dueMark(note)->isVisible());
        QVERIFY(visibleSnoozes(note).isEmpty());
        SettingsStore::refresh();
        const QList<Reminders::Entry> entries = Reminders::load();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(Reminder::normalForm(entries.at(0).rule), after);
        QCOMPARE(entries.at(0).message, QStringLiteral("een"));
        note.checkReminders();
        QVERIFY(note.plannedWake().toUTC() <= m_now.addSecs(back));

        const QDateTime snoozed = m_now;
        m_now = snoozed.addSecs(back - 1);
        note.checkReminders();
        QCOMPARE(note.dueMessage(), QString());
        QVERIFY(!dueMark(note)->isVisible());
        m_now = snoozed.addSecs(back);
        note.checkReminders();
        QCOMPARE(note.dueMessage(), QStringLiteral("een"));
        QVERIFY(dueMark(note)->isVisible());
    }

    // A repeating reminder put off comes back at the snooze's time even when
    // the note was ended meanwhile, and only once.
    void snoozeOutlivesARestart()
    {
        Reminders::set(1, rule("every 2h"), T0.addDays(-2));
        RecordingSoundPlayer sounds;
        {
            frmMain note;
            startNote(note);
            QCOMPARE(note.dueMessage(), QStringLiteral("een"));
            note.findChild<QAction *>(QStringLiteral("mnuSnooze10"))->trigger();
            QCOMPARE(note.dueMessage(), QString());
        }
        m_now = T0.addSecs(599);
        {
            frmMain note;
            startNote(note);
            QCOMPARE(note.dueMessage(), QString());
            QCOMPARE(note.plannedWake().toUTC(), T0.addSecs(600));
        }
        m_now = T0.addSecs(600);
        frmMain note;
        startNote(note);
        QCOMPARE(note.dueMessage(), QStringLiteral("een"));
        QVERIFY(dueMark(note)->isVisible());
        QCOMPARE(dueMark(note)->text(), QStringLiteral("Due %1").arg(T0.addSecs(600).toLocalTime().toString("HH:mm")));
        QTest::mouseClick(NoteControls(note).labMessage, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(note.dueMessage(), QString());
        QVERIFY(Reminders::snoozes().isEmpty());
        SettingsStore::refresh();
        QCOMPARE(Reminder::normalForm(Reminders::load().value(0).rule), QStringLiteral("every 2h"));
    }

    // Two due at once: the earlier first, the other once it is acknowledged.
    void severalComeOneAfterAnother()
    {
        Reminders::set(3, rule("in 10m"), T0);
        Reminders::set(2, rule("in 5m"), T0);
        RecordingSoundPlayer sounds;
        frmMain note;
        const NoteControls ui(note);
        startNote(note);
        m_now = T0.addSecs(3600);
        note.checkReminders();
        QCOMPARE(ui.labMessage->text(), QStringLiteral("twee"));
        ui.btnMoveUp->click();
        QTRY_COMPARE(ui.labMessage->text(), QStringLiteral("drie"));
        QVERIFY(dueMark(note)->isVisible());
        ui.btnMoveUp->click();
        QCOMPARE(ui.labMessage->text(), QStringLiteral("twee"));
        QTest::qWait(50);
        QVERIFY(!dueMark(note)->isVisible());
        QCOMPARE(ui.labMessage->text(), QStringLiteral("twee"));
    }

    // "Show the next message every ...": onward and round, silently; not
    // while the user is busy with the note or a reminder waits.
    void rotation_data()
    {
        QTest::addColumn<QString>("busy"); // what holds it still at the third step
        QTest::newRow("nothing") << QString();
        QTest::newRow("pointer over the note") << QStringLiteral("pointer");
        QTest::newRow("dialog open") << QStringLiteral("dialog");
        QTest::newRow("reminder due") << QStringLiteral("reminder");
    }

    void rotation()
    {
        QFETCH(QString, busy);
        RecordingSoundPlayer sounds;
        frmMain note;
        const NoteControls ui(note);
        startRotating(note);
        QCOMPARE(ui.labMessage->text(), QStringLiteral("twee"));
        QCOMPARE(note.plannedWake(), T0.addSecs(300));

        m_now = T0.addSecs(300);
        note.checkReminders();
        QCOMPARE(ui.labMessage->text(), QStringLiteral("drie"));
        m_now = T0.addSecs(600);
        note.checkReminders();
        QCOMPARE(ui.labMessage->text(), QStringLiteral("een"));
        QVERIFY(sounds.played.isEmpty());

        std::optional<QDialog> dialog;
        if (busy == QLatin1String("pointer"))
            QCursor::setPos(note.mapToGlobal(ui.labMessage->geometry().center()));
        if (busy == QLatin1String("dialog")) {
            dialog.emplace(&note);
            dialog->setModal(true);
            dialog->show();
        }
        if (busy == QLatin1String("reminder")) {
            Reminders::set(1, rule("in 1m"), T0.addSecs(800));
            m_now = T0.addSecs(860);
            note.checkReminders();
        }
        m_now = T0.addSecs(900);
        note.checkReminders();
        QCOMPARE(ui.labMessage->text(), busy.isEmpty() ? QStringLiteral("twee") : QStringLiteral("een"));
    }

    // The message editor opened from the note holds the rotation still for as
    // long as it is open; once it closes, the messages go round again.
    void rotationWaitsForTheEditor()
    {
        RecordingSoundPlayer sounds;
        frmMain note;
        const NoteControls ui(note);
        startRotating(note);
        QCOMPARE(ui.labMessage->text(), QStringLiteral("twee"));

        QStringList whileOpen;
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (qobject_cast<frmEditMessages *>(modal)) {
                for (int step = 1; step <= 2; ++step) {
                    m_now = T0.addSecs(step * 300);
                    note.checkReminders();
                    whileOpen << ui.labMessage->text();
                }
            } else {
                qWarning("no message editor open");
            }
            if (modal && modal->isVisible())
                modal->close();
        });
        QTest::mouseClick(ui.btnEdit, Qt::LeftButton);
        QCOMPARE(whileOpen, (QStringList{"twee", "twee"}));
        QCOMPARE(ui.labMessage->text(), QStringLiteral("twee"));

        QCOMPARE(note.plannedWake(), T0.addSecs(900));
        m_now = T0.addSecs(900);
        note.checkReminders();
        QCOMPARE(ui.labMessage->text(), QStringLiteral("drie"));
    }
};

QTEST_MAIN(TestNoteReminders)
#include "tst_notereminders.moc"
