// A message's reminder chosen in the editor: the small dialog's fields make
// the rule, the editor holds it, and its OK stores it with the list.
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "editor/frmEditMessages.h"
#include "editor/frmReminder.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"
#include "settings/MessageList.h"
#include "settings/Reminders.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// Runs act on the modal dialog of type T as soon as exec() has shown it, then
// closes whatever is still open, so a failed check never leaves exec()
// waiting. Queue it before what opens the dialog.
template<typename T> void answer(std::function<void(T *)> act)
{
    // The zero-delay single shot runs only once an event loop turns. Queued just before something
    // calls exec(), it runs inside that exec() loop, when the dialog is already the active modal
    // widget.
    QTimer::singleShot(0, [act] {
        // The modal widget is kept apart from the cast so that a modal of another type is still
        // closed below. That other modal is the editor when the dialog never opened.
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<T *>(modal);
        // Waiting for activation lets focus checks and key clicks inside act reach the dialog. A
        // wrong type or a window that never becomes active only warns, and waysToOpen expects that
        // warning with ignoreMessage.
        if (dialog && QTest::qWaitForWindowActive(dialog))
            act(dialog);
        else
            qWarning("no %s open", T::staticMetaObject.className());
        // After act has clicked OK or Cancel, the modal is hidden and nothing happens here. If a
        // QVERIFY inside act returned early, closing ends exec(), so the test can go on and report
        // the failure.
        if (modal && modal->isVisible())
            modal->close();
    });
}

// Chooses the item of the list's menu with this text (without its
// mnemonic and key) once the menu shows, after then (which queues what
// answers the item's own dialog); closes the menu otherwise.
void answerListMenu(const QString &item, std::function<void()> then)
{
    // This uses the same zero-delay queueing as answer: the call runs inside the menu's own loop,
    // once the popup is shown.
    QTimer::singleShot(0, [item, then] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The object name keeps this from acting on some other popup, such as the list of a combo
        // box that happens to be open.
        if (!menu || menu->objectName() != QLatin1String("mnuList")) {
            qWarning("no menu of the list open");
            // A popup that is not the list's menu is still closed, so that its loop ends and the
            // test is not left waiting.
            if (menu)
                menu->close();
            return;
        }
        for (QAction *action : menu->actions()) {
            // The comparison uses the text as a user reads it. Every ampersand is dropped, and so
            // is everything from the first tab. For instance, "&Foo\tCtrl+F" compares as "Foo".
            if (action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == item) {
                // Making the item active and then pressing Return triggers it the way the keyboard
                // would, through the menu's own handling.
                menu->setActiveAction(action);
                // then() must run before the Return. Triggering the item opens its dialog with
                // exec() and blocks. An answer queued after that would only run once the dialog
                // had closed.
                then();
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // When no item matches, the warning names the missing text. The menu is closed so that its
        // loop returns.
        qWarning("no item %s in the list's menu", qPrintable(item));
        menu->close();
    });
}

// The dialog's fields as a user fills them in.
struct Choice
{
    // Empty strings and zeros mean "leave that field as the dialog has it", and fillIn skips them.
    // days is the one exception: its boxes are always set.
    Choice(const QString &kind, const QString &time = {}, const QString &date = {}, const QString &days = {},
           int day = 0, int amount = 0, const QString &unit = {})
        : kind(kind), time(time), date(date), days(days), day(day), amount(amount), unit(unit)
    {
    }

    // This must match an item of cboKind exactly, ellipsis included, or fillIn fails its check.
    QString kind; // cboKind's text
    // Parsed with the "HH:mm" format, for example "16:30".
    QString time; // HH:mm
    // Parsed as an ISO date, for example "2099-12-24".
    QString date; // yyyy-MM-dd
    // Lowercased box texts with their mnemonic removed, comma-separated, in any order. For
    // example, "thu,mon" ticks Monday and Thursday.
    QString days; // "mon,thu"
    // The day of the month for the monthly kind. 0 leaves spinDay unchanged.
    int day = 0;
    // The count for the span kinds. 0 leaves spinAmount unchanged.
    int amount = 0;
    // Looked up in cboUnit by its text.
    QString unit; // minutes, hours

    // The kind is set first, because the kind decides which fields the dialog shows. A failed
    // QVERIFY2 returns from fillIn alone: the failure is recorded, but the caller carries on.
    void fillIn(frmReminder *d) const
    {
        const int index = d->cboKind->findText(kind);
        QVERIFY2(index >= 0, qPrintable(kind));
        d->cboKind->setCurrentIndex(index);
        if (!time.isEmpty())
            d->timeAt->setTime(QTime::fromString(time, QStringLiteral("HH:mm")));
        if (!date.isEmpty())
            d->dateOn->setDate(QDate::fromString(date, Qt::ISODate));
        // The seven day boxes, Monday to Sunday.
        const QList<QCheckBox *> boxes{d->chkMon, d->chkTue, d->chkWed, d->chkThu, d->chkFri, d->chkSat, d->chkSun};
        for (QCheckBox *box : boxes) {
            // Every box is set, so an empty days string unticks all seven. A box is ticked when
            // its text, without ampersands and in lowercase, is one of the comma-separated
            // entries.
            box->setChecked(days.split(QLatin1Char(',')).contains(box->text().remove('&').toLower()));
        }
        if (day)
            d->spinDay->setValue(day);
        // A unit that is not in the combo makes findText return -1, and setting index -1 leaves
        // the combo with no current item.
        if (!unit.isEmpty())
            d->cboUnit->setCurrentIndex(d->cboUnit->findText(unit));
        if (amount)
            d->spinAmount->setValue(amount);
    }
};

// The fields that show, by name, in the dialog's own order.
QStringList shownFields(frmReminder *d)
{
    // chkMon stands for the whole row of weekday boxes. The order of the checks below is the order
    // that the data tables expect.
    QStringList names;
    for (QWidget *w :
         {static_cast<QWidget *>(d->spinAmount), static_cast<QWidget *>(d->cboUnit), static_cast<QWidget *>(d->dateOn),
          static_cast<QWidget *>(d->chkMon), static_cast<QWidget *>(d->spinDay), static_cast<QWidget *>(d->timeAt)}) {
        // isVisibleTo(d) asks whether the widget would show together with the dialog. So a field
        // counts as hidden only when its kind hides it, even before the dialog itself is shown.
        if (w->isVisibleTo(d))
            names << w->objectName();
    }
    return names;
}

QString storedRule(const QString &message)
{
    // Refreshing first lets the load reflect what the editor's OK has stored by this point in the
    // test.
    SettingsStore::refresh();
    const std::optional<Reminders::Entry> e = Reminders::find(Reminders::load(), message);
    return e ? Reminder::normalForm(e->rule) : QStringLiteral("<none>");
}

} // namespace

// Every test starts from a fresh temporary store that holds three messages, "een", "twee" and
// "drie" (rows 0 to 2), and no reminders. The modal dialogs are driven through callbacks queued
// with answer.
class TestReminderDialog : public QObject
{
    Q_OBJECT

private:
    // These are optional so that init can build a new one and cleanup can destroy it around each
    // test function. cleanup resets them in the reverse order of init.
    std::optional<TemporaryStore> m_store;
    std::optional<ScriptedPrompter> m_prompter;
    std::optional<RecordingSoundPlayer> m_player;

    // "<no file>" keeps a missing file apart from one that exists but is empty, so a
    // before-and-after comparison notices the file appearing or disappearing.
    QByteArray fileBytes()
    {
        QFile file(m_store->fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    // Opens the editor, selects row, opens the reminder dialog with the
    // button and runs act in it; then the editor's OK or Cancel.
    void setInEditor(int row, std::function<void(frmReminder *)> act, bool editorOK = true)
    {
        // The editor lives on the stack. The answer callback drives it from inside the loop that
        // exec() runs below.
        frmEditMessages editor;
        answer<frmEditMessages>([&](frmEditMessages *e) {
            e->ListView1->setCurrentItem(e->ListView1->topLevelItem(row));
            // The dialog's answer is queued before the click, because the click opens the dialog
            // with exec() and blocks until it closes.
            answer<frmReminder>(act);
            QTest::mouseClick(e->btnReminder, Qt::LeftButton);
            // By the time mouseClick returns, the dialog's exec() has ended. Nothing other than
            // the editor may still be modal.
            QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == e);
            // Passing editorOK false takes the Cancel path, so callers can check that nothing was
            // stored.
            QTest::mouseClick(editorOK ? e->btnOK : e->btnCancel, Qt::LeftButton);
        });
        editor.exec();
    }

private slots:
    // The program folder points at NOTAVO_DATA_DIR, given at build time, once for the whole run.
    void initTestCase() { ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR)); }

    void init()
    {
        // A store that fails to set up fails init, and the test function is then skipped.
        QVERIFY(m_store.emplace().isValid());
        m_prompter.emplace();
        m_player.emplace();
        // Reminders::set counts messages from 1. Here set(1, …) is "een", set(2, …) is "twee" and
        // set(3, …) is "drie", while list rows count from 0.
        QCOMPARE(int(MessageList::replace({"een", "twee", "drie"})), int(MessageList::Problem::None));
    }

    void cleanup()
    {
        // A modal that a failed test left open is closed before the store it might write to is
        // destroyed.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        m_player.reset();
        m_prompter.reset();
        m_store.reset();
    }

    // Where the button is, in the row of Add and Remove, which keep theirs.
    void buttonInTheEditor()
    {
        // The editor is shown and active, so that geometry, visibility and Tab focus are real.
        frmEditMessages editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QCOMPARE(editor.btnReminder->objectName(), QStringLiteral("btnReminder"));
        QCOMPARE(editor.btnReminder->text(), QStringLiteral("Reminder\u2026"));
        // The button sits at y 176 with height 25, the same row as Add, whose rectangle is checked
        // below.
        QCOMPARE(editor.btnReminder->geometry(), QRect(8, 176, 97, 25));
        // The button's text must fit: its size hint is no wider than the button.
        QVERIFY(editor.btnReminder->sizeHint().width() <= editor.btnReminder->width());
        // Only direct, visible children are compared, and none may overlap the button.
        for (QWidget *other : editor.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != editor.btnReminder && other->isVisible())
                QVERIFY2(!other->geometry().intersects(editor.btnReminder->geometry()),
                         qPrintable(other->objectName()));
        }
        QCOMPARE(editor.btnAdd->geometry(), QRect(176, 176, 73, 25));

        // Only for a selected message, and then between the list and Add.
        QVERIFY(!editor.btnReminder->isEnabled());
        // The button is enabled as soon as a current item is set.
        editor.ListView1->setCurrentItem(editor.ListView1->topLevelItem(1));
        QVERIFY(editor.btnReminder->isEnabled());
        editor.ListView1->setFocus();
        // Tab order runs from the list to Reminder and then to Add.
        QTest::keyClick(editor.ListView1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), editor.btnReminder);
        QTest::keyClick(editor.btnReminder, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), editor.btnAdd);
        // Clearing the selection alone disables the button again.
        editor.ListView1->clearSelection();
        QVERIFY(!editor.btnReminder->isEnabled());
    }

    // What the fields make is the rule stored by the editor's OK, and the
    // reminder column shows it before that.
    void storedRuleFromTheFields_data()
    {
        QTest::addColumn<QString>("before");     // the message's rule before; empty for none
        QTest::addColumn<QStringList>("fields"); // kind, time, date, days, day, amount, unit
        QTest::addColumn<QString>("stored");

        // f packs one row of fields as strings. Numbers go through QString::number here and come
        // back with toInt in the test.
        const auto f = [](const char *kind, const char *time = "", const char *date = "", const char *days = "",
                          int day = 0, int amount = 0, const char *unit = "") {
            return QStringList{QString::fromUtf8(kind), QString::fromUtf8(time), QString::fromUtf8(date),
                               QString::fromUtf8(days), QString::number(day),    QString::number(amount),
                               QString::fromUtf8(unit)};
        };
        QTest::newRow("weekdays") << QString() << f("Weekdays", "09:00") << QStringLiteral("weekdays 09:00");
        QTest::newRow("every week on Monday and Thursday")
            << QString() << f("Every week on\u2026", "16:30", "", "thu,mon") << QStringLiteral("weekly mon,thu 16:30");
        QTest::newRow("every month on day 31")
            << QString() << f("Every month on day\u2026", "08:05", "", "", 31) << QStringLiteral("monthly 31 08:05");
        QTest::newRow("every 90 minutes") << QString() << f("Every \u2026 minutes/hours", "", "", "", 0, 90, "minutes")
                                          << QStringLiteral("every 90m");
        // 120 minutes is stored as "every 2h", while 90 minutes stays "every 90m".
        QTest::newRow("every 120 minutes, as hours")
            << QString() << f("Every \u2026 minutes/hours", "", "", "", 0, 120, "minutes")
            << QStringLiteral("every 2h");
        QTest::newRow("once, in 3 hours")
            << QString() << f("Once, in\u2026", "", "", "", 0, 3, "hours") << QStringLiteral("in 3h");
        QTest::newRow("once, at a time") << QString() << f("Once, at a time", "16:30") << QStringLiteral("16:30");
        QTest::newRow("on a date") << QString() << f("On a date", "07:45", "2099-12-24")
                                   << QStringLiteral("2099-12-24 07:45");
        // Rows with a rule before check that the dialog replaces a reminder, or removes it with
        // "No reminder".
        QTest::newRow("every day, in place of another")
            << QStringLiteral("every 2h") << f("Every day", "23:59") << QStringLiteral("daily 23:59");
        QTest::newRow("no reminder removes one")
            << QStringLiteral("daily 09:00") << f("No reminder") << QStringLiteral("<none>");
    }

    void storedRuleFromTheFields()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, fields);
        QFETCH(QString, stored);
        const QDateTime now = QDateTime::currentDateTime();
        // The before rule goes on message 2, "twee", which is row 1 in the editor.
        if (!before.isEmpty())
            QCOMPARE(int(Reminders::set(2, *Reminder::parse(before), now).problem), int(Reminders::Problem::None));
        // "every 5h" on message 3, "drie", must come through the edit unchanged.
        QCOMPARE(int(Reminders::set(3, *Reminder::parse(QStringLiteral("every 5h")), now).problem),
                 int(Reminders::Problem::None));
        const Choice choice{fields.at(0),         fields.at(1),         fields.at(2), fields.at(3),
                            fields.at(4).toInt(), fields.at(5).toInt(), fields.at(6)};

        QString column;
        frmEditMessages editor;
        answer<frmEditMessages>([&](frmEditMessages *e) {
            e->ListView1->setCurrentItem(e->ListView1->topLevelItem(1));
            // This is queued inside the editor's callback, before the click that opens the dialog.
            answer<frmReminder>([&](frmReminder *d) {
                choice.fillIn(d);
                // OK must be enabled for every row here, or the choice could not be stored.
                QVERIFY(d->buttons->button(QDialogButtonBox::Ok)->isEnabled());
                QTest::mouseClick(d->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            QTest::mouseClick(e->btnReminder, Qt::LeftButton);
            // Column 1 is the reminder column. It is read after the dialog's OK but before the
            // editor's.
            column = e->ListView1->topLevelItem(1)->text(1);
            // Nothing stored before the editor's OK.
            QCOMPARE(storedRule(QStringLiteral("twee")), before.isEmpty() ? QStringLiteral("<none>") : before);
            QTest::mouseClick(e->btnOK, Qt::LeftButton);
        });
        QCOMPARE(editor.exec(), int(QDialog::Accepted));

        if (stored == QLatin1String("<none>"))
            QCOMPARE(column, QString());
        else
            QVERIFY2(column.startsWith(stored + QStringLiteral(" \u2013 20")), qPrintable(column));
        QCOMPARE(storedRule(QStringLiteral("twee")), stored);
        // The others' reminders as they were.
        QCOMPARE(storedRule(QStringLiteral("een")), QStringLiteral("<none>"));
        QCOMPARE(storedRule(QStringLiteral("drie")), QStringLiteral("every 5h"));
    }

    // Opened on a message's rule, the fields show it; OK without a change
    // keeps the reminder as it was, when it was set and acknowledged too,
    // also for a rule the fields cannot hold.
    void opensOnTheStoredRule_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("fields");
        // The values are joined with spaces in this order: days, date, day, amount with unit, and
        // time.
        QTest::addColumn<QString>("values"); // what the shown fields hold

        QTest::newRow("weekly") << QStringLiteral("weekly tue,sun 06:40") << QStringLiteral("Every week on\u2026")
                                << QStringList{"chkMon", "timeAt"} << QStringLiteral("tue,sun 06:40");
        QTest::newRow("monthly") << QStringLiteral("monthly 30 21:00") << QStringLiteral("Every month on day\u2026")
                                 << QStringList{"spinDay", "timeAt"} << QStringLiteral("30 21:00");
        QTest::newRow("date") << QStringLiteral("2099-02-03 04:05") << QStringLiteral("On a date")
                              << QStringList{"dateOn", "timeAt"} << QStringLiteral("2099-02-03 04:05");
        QTest::newRow("every 90 minutes") << QStringLiteral("every 90m") << QStringLiteral("Every \u2026 minutes/hours")
                                          << QStringList{"spinAmount", "cboUnit"} << QStringLiteral("90 minutes");
        // "in 1d" opens as 24 hours.
        QTest::newRow("in a day, as hours") << QStringLiteral("in 1d") << QStringLiteral("Once, in\u2026")
                                            << QStringList{"spinAmount", "cboUnit"} << QStringLiteral("24 hours");
        // A seconds rule selects the kind "As set: every 45s", which shows no fields.
        QTest::newRow("seconds, as set") << QStringLiteral("every 45s") << QStringLiteral("As set: every 45s")
                                         << QStringList{} << QString();
    }

    void opensOnTheStoredRule()
    {
        QFETCH(QString, rule);
        QFETCH(QString, kind);
        QFETCH(QStringList, fields);
        QFETCH(QString, values);
        // The entry is set two hours back and acknowledged a minute later, so it carries both
        // times. Comparing whole entries after OK then shows that neither time was renewed.
        const QDateTime setAt = QDateTime::currentDateTimeUtc().addSecs(-7200);
        QCOMPARE(int(Reminders::set(1, *Reminder::parse(rule), setAt).problem), int(Reminders::Problem::None));
        QVERIFY(Reminders::acknowledge(QStringLiteral("een"), setAt.addSecs(60)));
        SettingsStore::refresh();
        const QList<Reminders::Entry> before = Reminders::load();
        QCOMPARE(before.size(), 1);

        // Row 0 is "een", the message set above.
        setInEditor(0, [&](frmReminder *d) {
            QCOMPARE(d->cboKind->currentText(), kind);
            QCOMPARE(shownFields(d), fields);
            QStringList shown;
            if (fields.contains(QStringLiteral("chkMon"))) {
                QStringList days;
                // Ticked days are gathered in the order findChildren returns the boxes, and
                // "tue,sun" expects Tuesday before Sunday.
                for (QCheckBox *box : d->findChildren<QCheckBox *>()) {
                    if (box->isChecked())
                        days << box->text().remove('&').toLower();
                }
                shown << days.join(',');
            }
            if (fields.contains(QStringLiteral("dateOn")))
                shown << d->dateOn->date().toString(Qt::ISODate);
            if (fields.contains(QStringLiteral("spinDay")))
                shown << QString::number(d->spinDay->value());
            if (fields.contains(QStringLiteral("spinAmount")))
                shown << QString::number(d->spinAmount->value()) << d->cboUnit->currentText();
            if (fields.contains(QStringLiteral("timeAt")))
                shown << d->timeAt->time().toString(QStringLiteral("HH:mm"));
            QCOMPARE(shown.join(' '), values);
            // The dialog's rule, unchanged, equals the normal form of the stored rule.
            QCOMPARE(d->rule(), Reminder::normalForm(*Reminder::parse(rule)));
            QVERIFY2(d->labNext->text().startsWith(QStringLiteral("Next: ")), qPrintable(d->labNext->text()));
            QTest::mouseClick(d->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        SettingsStore::refresh();
        // The entries compare whole, times included, with those read before.
        QCOMPARE(Reminders::load(), before);
    }

    // Cancel of the dialog changes nothing in the editor; Cancel of the
    // editor stores nothing of what the dialog set.
    void cancelStoresNothing_data()
    {
        QTest::addColumn<bool>("dialogOK");
        QTest::addColumn<bool>("editorOK");
        QTest::newRow("dialog OK, editor Cancel") << true << false;
        QTest::newRow("dialog Cancel, editor OK") << false << true;
    }

    void cancelStoresNothing()
    {
        QFETCH(bool, dialogOK);
        QFETCH(bool, editorOK);
        // "daily 09:00" is set on message 2, "twee". sync writes it to the file so that the file's
        // bytes can be compared afterwards.
        QCOMPARE(int(Reminders::set(2, *Reminder::parse(QStringLiteral("daily 09:00")), QDateTime::currentDateTime())
                         .problem),
                 int(Reminders::Problem::None));
        QVERIFY(SettingsStore::sync());
        SettingsStore::refresh();
        const QList<Reminders::Entry> before = Reminders::load();
        const QByteArray bytes = fileBytes();

        // Row 1 is "twee". The dialog fills in Weekdays 10:10 in place of the daily rule.
        setInEditor(
            1,
            [&](frmReminder *d) {
                Choice{QStringLiteral("Weekdays"), QStringLiteral("10:10")}.fillIn(d);
                QTest::mouseClick(d->buttons->button(dialogOK ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
            },
            editorOK);
        SettingsStore::refresh();
        // On either path the entries stay as they were. With the editor's Cancel, the file's bytes
        // must stay the same as well.
        QCOMPARE(Reminders::load(), before);
        if (!editorOK)
            QCOMPARE(fileBytes(), bytes);
    }

    // The line under the fields, for a fixed now: when it is next due, or
    // why the choice cannot be stored yet (and OK waits for it).
    void nextLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("number"); // day of the month, or minutes
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("canStore");

        // Now is Sunday 2026-12-13 10:00, local time.
        QTest::newRow("weekdays") << "Weekdays"
                                  << "09:00" << QString() << QString() << 0
                                  << QStringLiteral("Next: Mon 2026-12-14 09:00") << true;
        // 10:01 is one minute after now, so the reminder falls later the same day.
        QTest::newRow("later today") << "Every day"
                                     << "10:01" << QString() << QString() << 0
                                     << QStringLiteral("Next: Sun 2026-12-13 10:01") << true;
        QTest::newRow("weekly") << "Every week on\u2026"
                                << "08:00" << QString() << "wed,sun" << 0
                                << QStringLiteral("Next: Wed 2026-12-16 08:00") << true;
        // With no day ticked, the line asks for a day and OK stays disabled.
        QTest::newRow("no day ticked") << "Every week on\u2026"
                                       << "08:00" << QString() << QString() << 0
                                       << QStringLiteral("Tick at least one day of the week.") << false;
        // December has a 31st, which falls on a Thursday.
        QTest::newRow("day 31") << "Every month on day\u2026"
                                << "09:00" << QString() << QString() << 31
                                << QStringLiteral("Next: Thu 2026-12-31 09:00") << true;
        // 90 minutes from 10:00 gives 11:30 the same day.
        QTest::newRow("in 90 minutes") << "Once, in\u2026" << QString() << QString() << QString() << 90
                                       << QStringLiteral("Next: Sun 2026-12-13 11:30") << true;
        QTest::newRow("date to come") << "On a date"
                                      << "10:00"
                                      << "2027-01-01" << QString() << 0 << QStringLiteral("Next: Fri 2027-01-01 10:00")
                                      << true;
        // 09:59 today is one minute before now, so the moment has passed and OK stays disabled.
        QTest::newRow("date past") << "On a date"
                                   << "09:59"
                                   << "2026-12-13" << QString() << 0
                                   << QStringLiteral("That moment has passed: choose a later date or time.") << false;
        // "No reminder" can still be stored: it removes a reminder.
        QTest::newRow("none") << "No reminder" << QString() << QString() << QString() << 0
                              << QStringLiteral("No reminder for this message.") << true;
    }

    void nextLine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, time);
        QFETCH(QString, date);
        QFETCH(QString, days);
        QFETCH(int, number);
        QFETCH(QString, next);
        QFETCH(bool, canStore);
        // The fixed local now comes through setClock, so the line does not depend on the real
        // date.
        const QDateTime now(QDate(2026, 12, 13), QTime(10, 0));
        // The dialog opens for a message "Tea" with no rule.
        frmReminder dialog(QStringLiteral("Tea"), std::nullopt);
        dialog.setClock([now] { return now; });
        // The number column is the day of the month for every kind except "Once, in…". For that
        // kind it is the amount, always in minutes, so 90 means 90 minutes.
        const bool span = kind.startsWith(QLatin1String("Once, in"));
        Choice{kind, time, date, days, span ? 0 : number, span ? number : 0, span ? QStringLiteral("minutes") : ""}
            .fillIn(&dialog);
        QCOMPARE(dialog.labNext->text(), next);
        QCOMPARE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled(), canStore);
    }

    // Each kind shows only the fields it needs.
    void fieldsOfEachKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("none") << "No reminder" << QStringList{};
        QTest::newRow("in") << "Once, in\u2026" << QStringList{"spinAmount", "cboUnit"};
        QTest::newRow("at") << "Once, at a time" << QStringList{"timeAt"};
        QTest::newRow("date") << "On a date" << QStringList{"dateOn", "timeAt"};
        QTest::newRow("daily") << "Every day" << QStringList{"timeAt"};
        QTest::newRow("weekdays") << "Weekdays" << QStringList{"timeAt"};
        QTest::newRow("weekly") << "Every week on\u2026" << QStringList{"chkMon", "timeAt"};
        QTest::newRow("monthly") << "Every month on day\u2026" << QStringList{"spinDay", "timeAt"};
        QTest::newRow("every") << "Every \u2026 minutes/hours" << QStringList{"spinAmount", "cboUnit"};
    }

    void fieldsOfEachKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, fields);
        frmReminder dialog(QStringLiteral("Tea"), std::nullopt);
        // The dialog is shown so that visibility and size reflect a laid-out window.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The size is taken before the kind changes, and the change must keep it.
        const QSize size = dialog.size();
        dialog.cboKind->setCurrentIndex(dialog.cboKind->findText(kind));
        QCOMPARE(shownFields(&dialog), fields);
        // The buttons stay where they were.
        QCOMPARE(dialog.size(), size);
    }

    // Every field is reached from the keyboard: a mnemonic to each row's
    // field, Tab through the rest.
    void keyboard()
    {
        frmReminder dialog(QStringLiteral("Tea"), std::nullopt);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.cboKind);
        dialog.cboKind->setCurrentIndex(dialog.cboKind->findText(QStringLiteral("Every week on\u2026")));
        // Alt+T moves focus to the time field.
        QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.timeAt);
        // Alt+H ticks Thursday's box. QTRY waits until the box is ticked.
        QTest::keyClick(&dialog, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(dialog.chkThu->isChecked());
        // Alt+R goes back to the kind.
        QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.cboKind);
        // Tab from the kind reaches the first day box, Monday.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.chkMon);
        dialog.cboKind->setCurrentIndex(dialog.cboKind->findText(QStringLiteral("Every \u2026 minutes/hours")));
        // For a span kind, Alt+E reaches the amount, and Tab from there reaches the unit.
        QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.spinAmount);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.cboUnit);
        // Return in the dialog presses OK, either as the default button or as an auto-default one.
        QVERIFY(dialog.buttons->button(QDialogButtonBox::Ok)->isDefault() ||
                dialog.buttons->button(QDialogButtonBox::Ok)->autoDefault());
    }

    // F3, the list's menu (by the menu key and by the pointer) and the
    // button open the dialog for the selected message; nothing opens
    // without one.
    void waysToOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row"); // -1: nothing selected
        QTest::newRow("F3") << QStringLiteral("F3") << 2;
        QTest::newRow("menu key") << QStringLiteral("menu key") << 1;
        QTest::newRow("pointer's menu") << QStringLiteral("pointer") << 2;
        QTest::newRow("button") << QStringLiteral("button") << 0;
        QTest::newRow("F3 without a selection") << QStringLiteral("F3") << -1;
    }

    void waysToOpen()
    {
        QFETCH(QString, how);
        QFETCH(int, row);
        // This keeps "<not opened>" unless the dialog's callback runs.
        QString opened = QStringLiteral("<not opened>");
        frmEditMessages editor;
        answer<frmEditMessages>([&](frmEditMessages *e) {
            QTreeWidget *list = e->ListView1;
            if (row >= 0)
                list->setCurrentItem(list->topLevelItem(row));
            list->setFocus();
            // The menu routes hand answerDialog to answerListMenu instead of queueing it at once.
            // Queued before the menu opens, it would run in the menu's loop, find the editor as
            // the modal widget, warn and close it.
            const auto answerDialog = [&opened] {
                answer<frmReminder>([&opened](frmReminder *d) {
                    opened = d->labMessage->text();
                    QTest::mouseClick(d->buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                });
            };
            if (how != QLatin1String("menu key") && how != QLatin1String("pointer"))
                answerDialog();
            if (how == QLatin1String("F3")) {
                QTest::keyClick(list, Qt::Key_F3);
            } else if (how == QLatin1String("menu key")) {
                answerListMenu(QStringLiteral("Reminder\u2026"), answerDialog);
                // A keyboard context menu is tied to the current item and not to the event's
                // position.
                QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), list->mapToGlobal(QPoint(0, 0)));
                QApplication::sendEvent(list, &key);
            } else if (how == QLatin1String("pointer")) {
                // On another message than the selected one: the menu is for it.
                list->setCurrentItem(list->topLevelItem(0));
                answerListMenu(QStringLiteral("Reminder\u2026"), answerDialog);
                const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
                QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
                QApplication::sendEvent(list->viewport(), &click);
            } else {
                QTest::mouseClick(e->btnReminder, Qt::LeftButton);
            }
            // Nothing was opened: the queued answer finds the editor.
            if (row < 0)
                QTest::qWait(50);
            QTest::mouseClick(e->btnCancel, Qt::LeftButton);
        });
        // The warning is expected before exec(), so it is not counted as a failure.
        if (row < 0)
            QTest::ignoreMessage(QtWarningMsg, "no frmReminder open");
        editor.exec();
        const QStringList texts{"een", "twee", "drie"};
        // labMessage shows "For: " followed by the message text, here that of the row that was
        // used.
        QCOMPARE(opened, row < 0 ? QStringLiteral("<not opened>") : QStringLiteral("For: ") + texts.at(row));
    }

    // The running note takes up a rule set in its editor at once: it plans
    // to wake for it, counted from the editor's OK.
    void theNoteFollows()
    {
        const QDateTime now = QDateTime::currentDateTime();
        frmMain note;
        const NoteControls ui(note);
        // The note's wall clock is fixed at now before Load reads the store.
        note.setWallClock([now] { return now; });
        note.Load();
        note.show();
        // The store has no reminder yet, so nothing is planned.
        QVERIFY(!note.plannedWake().isValid());
        // This is queued before btnEdit is clicked, because that click opens the editor modally.
        answer<frmEditMessages>([](frmEditMessages *e) {
            e->ListView1->setCurrentItem(e->ListView1->topLevelItem(2));
            answer<frmReminder>([](frmReminder *d) {
                Choice(QStringLiteral("Once, in\u2026"), {}, {}, {}, 0, 3, QStringLiteral("hours")).fillIn(d);
                QTest::mouseClick(d->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            // F3 on the list opens the dialog for "drie", which is row 2.
            QTest::keyClick(e->ListView1, Qt::Key_F3);
            QTest::mouseClick(e->btnOK, Qt::LeftButton);
        });
        // The click returns after the editor's OK. By then the note must already have taken up the
        // new rule.
        QTest::mouseClick(ui.btnEdit, Qt::LeftButton);
        SettingsStore::refresh();
        const std::optional<Reminders::Entry> stored = Reminders::find(Reminders::load(), QStringLiteral("drie"));
        QVERIFY(stored);
        // "in 3h" plans the wake 3 × 3600 = 10800 seconds after the stored set time.
        QCOMPARE(note.plannedWake(), stored->setAt.addSecs(3 * 3600));
        // Set when OK stored it, not some other time.
        QVERIFY(qAbs(now.secsTo(stored->setAt)) <= 60);
    }
};

QTEST_MAIN(TestReminderDialog)
#include "tst_reminderdialog.moc"
