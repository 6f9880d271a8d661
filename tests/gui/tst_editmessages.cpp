/*
 * Tests the message-list editor dialog: loading the stored list, Add, Remove, Delete, editing in
 * place, the reminder column, the rotation choice, the chooser of earlier lists, and what reaches
 * disk on OK, Cancel or a failed write. Before each test, init builds a fresh settings store, a
 * state folder for earlier lists, a prompter that answers from queued inputs and records what it
 * shows, and a player that records played sounds; cleanup closes any leftover modal and destroys
 * them. A test seeds the store with storeList or SettingsStore::Save plus sync, builds
 * frmEditMessages, drives its widgets through QTest, then reads the file back through onDisk or
 * fileBytes. Dialogs run with exec() are answered by answerEditor or answerChooser, which must be
 * queued before the call that opens the dialog.
 */
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "editor/frmEarlierLists.h"
#include "editor/frmEditMessages.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"
#include "settings/EarlierLists.h"
#include "settings/MessageList.h"
#include "settings/Reminders.h"
#include "settings/SettingsStore.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>
#include <utime.h>

#include <functional>
#include <optional>

namespace {

// Column 0 of every top-level row, top to bottom; an empty tree gives an empty list.
QStringList itemTexts(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

QString selectedText(const QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? QStringLiteral("<none>") : selected.first()->text(0);
}

// Runs act on the modal editor as soon as exec() has shown it, then closes
// whatever is still open, so a failed check never leaves exec() waiting.
void answerEditor(std::function<void(frmEditMessages *)> act)
{
    // A zero timer queued before exec() fires only once exec()'s own event loop runs, so the
    // lambda finds the dialog already modal. A call made after exec() would never run in time.
    QTimer::singleShot(0, [act] {
        // The pointer is read once, so the close at the end acts on the widget that was modal when
        // the timer fired, even if act opened and closed other dialogs.
        QWidget *modal = QApplication::activeModalWidget();
        auto *editor = qobject_cast<frmEditMessages *>(modal);
        // When the window never becomes active, act is skipped and only a warning is printed. The
        // test then fails on its own later checks, such as the value exec() returns.
        if (editor && QTest::qWaitForWindowActive(editor))
            act(editor);
        else
            qWarning("no message editor open");
        // After act pressed OK or Cancel the dialog is hidden and nothing more happens; otherwise
        // close() rejects the QDialog, so exec() returns Rejected instead of blocking the test
        // run.
        if (modal && modal->isVisible())
            modal->close();
    });
}

// Runs act on the modal chooser of earlier lists once it shows, then closes
// whatever is still open. Queue it before the click that opens the chooser.
void answerChooser(std::function<void(frmEarlierLists *)> act)
{
    // Queued from inside the editor's act just before the click on btnEarlierLists, so it fires in
    // the chooser's exec() loop. The editor's act continues only after the chooser has closed.
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *chooser = qobject_cast<frmEarlierLists *>(modal);
        if (chooser && QTest::qWaitForWindowActive(chooser))
            act(chooser);
        else
            qWarning("no chooser of earlier lists open");
        // Same cleanup as in answerEditor: a chooser left open is closed, and that ends its
        // exec().
        if (modal && modal->isVisible())
            modal->close();
    });
}

// Every column of one row, left to right. topLevelItem gives nullptr for a row that does not
// exist, and the item test in the loop condition turns that into an empty list.
QStringList rowTexts(const QTreeWidget *list, int row)
{
    QStringList texts;
    const QTreeWidgetItem *item = list->topLevelItem(row);
    for (int column = 0; item && column < list->columnCount(); ++column)
        texts << item->text(column);
    return texts;
}

} // namespace

// Each private slot is one test, run by QTest between init and cleanup; a slot with a _data twin
// runs once per row that twin adds.
class TestEditMessages : public QObject
{
    Q_OBJECT

private:
    // Held in std::optional so init can build a fresh one for every test and cleanup can destroy
    // it, leaving no file or state shared between tests.
    std::optional<TemporaryStore> m_store;
    std::optional<QTemporaryDir> m_state; // where the earlier lists are kept
    // Tests queue answers in inputs and choices_, then check what it recorded in messages,
    // prompts, shown and choices.
    std::optional<ScriptedPrompter> m_prompter;
    // Records the name of each sound the note plays in played.
    std::optional<RecordingSoundPlayer> m_player;

    // Stores a list as the editor's OK would have, and writes it to disk.
    void storeList(const QStringList &texts)
    {
        // Uses the layout the checks read back: Count first, then one key per message numbered
        // from 1, so texts.at(0) goes under "1".
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), QString::number(texts.size()));
        for (int k = 1; k <= texts.size(); ++k)
            SettingsStore::Save(QStringLiteral("Messages"), QString::number(k), texts.at(k - 1));
        // A failed sync is recorded as a test failure; QVERIFY returns only from storeList, so the
        // caller's later checks still run.
        QVERIFY(SettingsStore::sync());
    }

    // What is on disk, read past the program's own cached store.
    QString onDisk(const QString &key) { return m_store->onDisk(QStringLiteral("Messages/") + key); }

    // Gives the raw bytes of the settings file, or the "<no file>" marker when it cannot be
    // opened. Comparing two calls catches any write, including the file being created on a fresh
    // system.
    QByteArray fileBytes()
    {
        QFile file(m_store->fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    // The tests expect this to select the row as well, since selectedText and Remove are checked
    // right after it.
    void selectRow(frmEditMessages &dialog, int row)
    {
        dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(row));
    }

private slots:
    // Runs once before all tests, so every dialog built later sees the same program folder.
    void initTestCase() { ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR)); }

    void init()
    {
        // A test stops here if either temporary folder cannot be created.
        QVERIFY(m_store.emplace().isValid());
        QVERIFY(m_state.emplace().isValid());
        // EarlierLists::keep and EarlierLists::list then work inside this test's own folder, which
        // is emptied before the next test starts.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
        m_prompter.emplace();
        m_player.emplace();
    }

    void cleanup()
    {
        // Closes a modal left open by a failed test, so the next test's activeModalWidget does not
        // find it.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        // Torn down in reverse order of creation; the store goes before the state folder.
        m_player.reset();
        m_prompter.reset();
        m_store.reset();
        m_state.reset();
    }

    // Pins the dialog's layout: fixed size, pixel geometry of each control, labels, column
    // headers, centring on screen and tab order.
    void lookAndPlaces()
    {
        // One kept list enables btnEarlierLists. A disabled button takes no focus, so without it
        // the tab walk below would skip that button.
        QVERIFY(EarlierLists::keep({QStringLiteral("eerder")}, EarlierLists::PrivateFile));
        frmEditMessages dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Current Messages"));
        // Grown at the bottom for the rotation's row.
        QCOMPARE(dialog.size(), QSize(342, 290));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A tolerance of one pixel allows for rounding when the screen and the dialog differ in
        // size by an odd number of pixels.
        QVERIFY(qAbs(dialog.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(dialog.geometry().center().y() - screen.center().y()) <= 1);

        QCOMPARE(dialog.btnOK->geometry(), QRect(176, 224, 73, 25));
        QCOMPARE(dialog.btnCancel->geometry(), QRect(256, 224, 73, 25));
        QCOMPARE(dialog.ListView1->geometry(), QRect(8, 8, 329, 161));
        QCOMPARE(dialog.btnAdd->geometry(), QRect(176, 176, 73, 25));
        QCOMPARE(dialog.btnRemove->geometry(), QRect(256, 176, 73, 25));
        QCOMPARE(dialog.btnOK->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.btnCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.btnAdd->text(), QStringLiteral("Add"));
        QCOMPARE(dialog.btnRemove->text(), QStringLiteral("Remove"));
        QCOMPARE(dialog.btnEarlierLists->geometry(), QRect(8, 224, 97, 25));
        QCOMPARE(dialog.btnEarlierLists->text(), QStringLiteral("Earlier lists\u2026"));
        // The whole text fits.
        QVERIFY(dialog.btnEarlierLists->sizeHint().width() <= dialog.btnEarlierLists->width());
        // The rotation's row reads whole, on one line, inside the dialog.
        auto *rotation = dialog.findChild<QLabel *>(QStringLiteral("labRotation"));
        auto *minutes = dialog.findChild<QLabel *>(QStringLiteral("labRotationMinutes"));
        // The & marks the e as the label's mnemonic, and text() returns it unchanged.
        QCOMPARE(rotation->text(), QStringLiteral("Show the next message &every"));
        QVERIFY(rotation->sizeHint().width() <= rotation->width());
        QVERIFY(rotation->geometry().right() < dialog.cboRotation->geometry().left());
        QVERIFY(dialog.cboRotation->geometry().right() < minutes->geometry().left());
        QVERIFY(minutes->sizeHint().width() <= minutes->width());
        QVERIFY(minutes->geometry().right() < dialog.width());
        // OK is the default button, which enterRightAfterOpeningRewritesTheList relies on when it
        // presses Return.
        QVERIFY(dialog.btnOK->isDefault());

        QCOMPARE(dialog.ListView1->columnCount(), 2);
        QCOMPARE(dialog.ListView1->headerItem()->text(0), QStringLiteral("Description"));
        QCOMPARE(dialog.ListView1->headerItem()->text(1), QStringLiteral("Reminder"));
        QVERIFY(!dialog.ListView1->rootIsDecorated());

        // Tab walks the controls in their order and comes back to OK.
        QCOMPARE(QApplication::focusWidget(), dialog.btnOK);
        // The casts give the initializer list a single element type. The walk starts with focus on
        // OK, and the last entry is OK again, which shows that Tab wraps around.
        for (QWidget *next : {static_cast<QWidget *>(dialog.btnCancel), static_cast<QWidget *>(dialog.ListView1),
                              static_cast<QWidget *>(dialog.btnAdd), static_cast<QWidget *>(dialog.btnRemove),
                              static_cast<QWidget *>(dialog.btnEarlierLists),
                              static_cast<QWidget *>(dialog.cboRotation), static_cast<QWidget *>(dialog.btnOK)}) {
            // Each Tab is sent to whatever has focus now, so every step depends on the step before
            // it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void earlierListsOnlyWhenThereAreSome_data()
    {
        // The number of lists kept before the dialog is built: none, or one.
        QTest::addColumn<int>("kept");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
    }

    void earlierListsOnlyWhenThereAreSome()
    {
        QFETCH(int, kept);
        for (int n = 1; n <= kept; ++n)
            QVERIFY(EarlierLists::keep({QString::number(n)}, EarlierLists::PrivateFile));
        frmEditMessages dialog;
        // Enabled exactly when at least one earlier list exists; the tooltip is checked in both
        // cases.
        QCOMPARE(dialog.btnEarlierLists->isEnabled(), kept > 0);
        QVERIFY(!dialog.btnEarlierLists->toolTip().isEmpty());
    }

    // A list chosen there takes the place of the one in the editor, and is
    // stored as any edit is: with OK, not before, not with Cancel.
    void anEarlierListIsLoadedAndStoredWithOK_data()
    {
        // chooseWithOK closes the chooser with its OK button, otherwise with Cancel; editorOK does
        // the same for the editor.
        QTest::addColumn<bool>("chooseWithOK");
        QTest::addColumn<bool>("editorOK");
        QTest::newRow("chosen, OK") << true << true;
        QTest::newRow("chosen, Cancel") << true << false;
        QTest::newRow("not chosen, OK") << false << true;
    }

    void anEarlierListIsLoadedAndStoredWithOK()
    {
        QFETCH(bool, chooseWithOK);
        QFETCH(bool, editorOK);
        const QStringList current{QStringLiteral("nu")};
        // A leading space, a comma, quotes and a non-ASCII letter check that the texts come back
        // unchanged from the earlier-lists file and from the settings file.
        const QStringList older{QStringLiteral(" oud, met komma"), QStringLiteral("caf\u00e9 \"twee\"")};
        const QStringList newer{QStringLiteral("nieuwer")};
        storeList(current);
        QVERIFY(EarlierLists::keep(older, EarlierLists::PrivateFile));
        // An empty list is kept too; the chooser shows it with count 0 and "(no messages)".
        QVERIFY(EarlierLists::keep(QStringList(), EarlierLists::PrivateFile));
        QVERIFY(EarlierLists::keep(newer, EarlierLists::PrivateFile));
        // list() is newest first, as the row checks show: row 0 is newer, row 1 the empty list,
        // row 2 older.
        const QList<EarlierLists::Entry> kept = EarlierLists::list();
        QCOMPARE(kept.size(), 3);
        // Taken before the editor opens, to prove that choosing a list writes nothing by itself.
        const QByteArray before = fileBytes();

        frmEditMessages dialog;
        answerEditor([&](frmEditMessages *editor) {
            QVERIFY(editor->btnEarlierLists->isEnabled());
            answerChooser([&](frmEarlierLists *chooser) {
                QCOMPARE(chooser->lstEarlierLists->objectName(), QStringLiteral("lstEarlierLists"));
                QTreeWidget *lists = chooser->lstEarlierLists;
                QCOMPARE(lists->topLevelItemCount(), 3);
                // Dates are shown in local time with seconds, so they are rebuilt from each kept
                // entry's stored time.
                const auto shown = [](const QDateTime &when) {
                    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                };
                // Columns: when the list was kept, how many messages it has, and its first
                // message.
                QCOMPARE(rowTexts(lists, 0), (QStringList{shown(kept.at(0).when), "1", "nieuwer"}));
                QCOMPARE(rowTexts(lists, 1), (QStringList{shown(kept.at(1).when), "0", "(no messages)"}));
                QCOMPARE(rowTexts(lists, 2), (QStringList{shown(kept.at(2).when), "2", older.first()}));
                // Row 2 is the oldest list, older, whose first message has the leading space.
                lists->setCurrentItem(lists->topLevelItem(2));
                QTest::mouseClick(
                    chooser->buttons->button(chooseWithOK ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                    Qt::LeftButton);
            });
            QTest::mouseClick(editor->btnEarlierLists, Qt::LeftButton);
            // Once the chooser has closed, the editor is the active modal widget again, so its own
            // act can go on.
            QVERIFY(QApplication::activeModalWidget() == editor);
            // Chooser OK swaps older into the editor; chooser Cancel leaves current in place.
            QCOMPARE(itemTexts(editor->ListView1), chooseWithOK ? older : current);
            QCOMPARE(fileBytes(), before); // nothing stored before OK
            QTest::mouseClick(editorOK ? editor->btnOK : editor->btnCancel, Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(editorOK ? QDialog::Accepted : QDialog::Rejected));

        // Only the row where both dialogs got OK stores older; every other row leaves current on
        // disk.
        const QStringList stored = chooseWithOK && editorOK ? older : current;
        QCOMPARE(onDisk(QStringLiteral("Count")), QString::number(stored.size()));
        for (int k = 1; k <= stored.size(); ++k)
            QCOMPARE(onDisk(QString::number(k)), stored.at(k - 1));
    }

    void loading_data()
    {
        // Count is written only when the row gives something other than "<absent>"; keys 1..n are
        // written in every row.
        QTest::addColumn<QString>("count"); // "<absent>" stores none
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");

        const QStringList three{QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie")};
        // A missing, zero, negative or non-numeric Count shows no messages, even though keys 1 to
        // 3 exist.
        QTest::newRow("no count") << QStringLiteral("<absent>") << three << QStringList();
        QTest::newRow("zero") << QStringLiteral("0") << three << QStringList();
        QTest::newRow("minus one") << QStringLiteral("-1") << three << QStringList();
        QTest::newRow("not a number") << QStringLiteral("drie") << three << QStringList();
        // A Count of 2 shows only the first two keys. A Count of 4 with three keys shows "Bericht"
        // for the missing fourth.
        QTest::newRow("two of three") << QStringLiteral("2") << three << three.mid(0, 2);
        QTest::newRow("missing key reads Bericht")
            << QStringLiteral("4") << three << (three + QStringList{QStringLiteral("Bericht")});
        // Leading and trailing spaces, markup and separator characters come back exactly as
        // stored.
        QTest::newRow("text as typed") << QStringLiteral("2")
                                       << QStringList{QStringLiteral("  <b>vet</b> & co  "), QStringLiteral("a=b;c")}
                                       << QStringList{QStringLiteral("  <b>vet</b> & co  "), QStringLiteral("a=b;c")};
    }

    void loading()
    {
        QFETCH(QString, count);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        for (int k = 1; k <= stored.size(); ++k)
            SettingsStore::Save(QStringLiteral("Messages"), QString::number(k), stored.at(k - 1));
        // The marker string itself is never written as a value.
        if (count != QLatin1String("<absent>"))
            SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), count);
        QVERIFY(SettingsStore::sync());

        frmEditMessages dialog;
        QCOMPARE(itemTexts(dialog.ListView1), shown);
        // Loading leaves no row selected.
        QCOMPARE(selectedText(dialog.ListView1), QStringLiteral("<none>"));
    }

    // 150 stored messages load as the first 100, and the notice about the cut comes once, when the
    // dialog is first shown.
    void loadingStopsAtWhatTheNoteCanShow()
    {
        QStringList many;
        for (int k = 1; k <= 150; ++k)
            many << QStringLiteral("bericht %1").arg(k);
        storeList(many);

        frmEditMessages dialog;
        QCOMPARE(itemTexts(dialog.ListView1), many.mid(0, 100));
        // Said once the dialog is on screen, and only then.
        QVERIFY(m_prompter->messages.isEmpty());
        dialog.show();
        // QTRY_COMPARE polls, since the notice arrives after show() has returned.
        QTRY_COMPARE(m_prompter->messages.size(), 1);
        QCOMPARE(m_prompter->messages.first(),
                 QStringLiteral("Your list holds 150 messages, but the note keeps at most 100. Only the first 100 are "
                                "shown here, and only these 100 will be kept when you press OK."));
        dialog.hide();
        dialog.show();
        // A short wait gives a second notice the chance to show up before the count is checked
        // again.
        QTest::qWait(50);
        QCOMPARE(m_prompter->messages.size(), 1);
    }

    // Exactly 100 is the boundary: the whole list fits and no notice appears.
    void noNoticeForAListTheNoteHoldsWhole()
    {
        QStringList hundred;
        for (int k = 1; k <= 100; ++k)
            hundred << QString::number(k);
        storeList(hundred);
        frmEditMessages dialog;
        dialog.show();
        QTest::qWait(50);
        QVERIFY(m_prompter->messages.isEmpty());
    }

    void addTakesTheAnswerAsTyped_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("list");

        // An answer of only spaces is added as it is; a null answer, as from Cancel, adds nothing.
        QTest::newRow("two spaces") << QStringLiteral("  ") << QStringList{QStringLiteral("een"), QStringLiteral("  ")};
        QTest::newRow("empty or Cancel") << QString() << QStringList{QStringLiteral("een")};
        QTest::newRow("markup stays text")
            << QStringLiteral("<i>x</i> & y ") << QStringList{QStringLiteral("een"), QStringLiteral("<i>x</i> & y ")};
        QTest::newRow("non-ASCII") << QStringLiteral("caf\u00E9 \u00B4 \u20AC")
                                   << QStringList{QStringLiteral("een"), QStringLiteral("caf\u00E9 \u00B4 \u20AC")};
    }

    void addTakesTheAnswerAsTyped()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, list);
        storeList({QStringLiteral("een")});

        frmEditMessages dialog;
        dialog.show();
        // Queued before the click, since Add asks right away and takes the next queued answer.
        m_prompter->inputs << answer;
        QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
        // One prompt was shown, recorded as its title and text joined by a bar.
        QCOMPARE(m_prompter->shown, QStringList{QStringLiteral("Ruvelin's Notavo|Type nieuwe bericht.")});
        QCOMPARE(itemTexts(dialog.ListView1), list);
        // A newly added row becomes the selection; when nothing was added, nothing is selected.
        QCOMPARE(selectedText(dialog.ListView1), list.size() > 1 ? list.last() : QStringLiteral("<none>"));

        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // OK writes Count and then each numbered key, so the checks read both back from disk.
        QCOMPARE(onDisk(QStringLiteral("Count")), QString::number(list.size()));
        for (int k = 1; k <= list.size(); ++k)
            QCOMPARE(onDisk(QString::number(k)), list.at(k - 1));
    }

    // Removes the middle of three messages and checks the selection and the write on OK.
    void removeSecondOfThreeThenOK()
    {
        storeList({QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie")});

        frmEditMessages dialog;
        dialog.show();
        selectRow(dialog, 1);
        QTest::mouseClick(dialog.btnRemove, Qt::LeftButton);
        QCOMPARE(itemTexts(dialog.ListView1), (QStringList{QStringLiteral("een"), QStringLiteral("drie")}));
        // With the row at index 1 gone, the old row 2 moves up into index 1 and is selected.
        QCOMPARE(selectedText(dialog.ListView1), QStringLiteral("drie")); // the next one moved up
        QCOMPARE(onDisk(QStringLiteral("Count")), QStringLiteral("3"));   // nothing written before OK

        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QCOMPARE(onDisk(QStringLiteral("Count")), QStringLiteral("2"));
        QCOMPARE(onDisk(QStringLiteral("1")), QStringLiteral("een"));
        QCOMPARE(onDisk(QStringLiteral("2")), QStringLiteral("drie"));
        QCOMPARE(onDisk(QStringLiteral("3")), QStringLiteral("drie")); // dead, left alone
    }

    // An edited text takes its message's reminder along, in the same write as
    // the list; a text that has a reminder of its own keeps it.
    void editedTextTakesItsReminderAlong_data()
    {
        // The replacement text typed into row 2.
        QTest::addColumn<QString>("newText");
        // Each entry is message number, its text and its rule; message 1 has no reminder, so no
        // line has number 1.
        QTest::addColumn<QStringList>("expected"); // number:message=rule

        // "zwei" is new, so message 2 keeps its daily rule. Renamed to "drie", it takes the rule
        // already attached to that text, every 2h, as the second row shows.
        QTest::newRow("new text") << QStringLiteral("zwei") << QStringList{"2:zwei=daily 09:00", "3:drie=every 2h"};
        QTest::newRow("text of one with its own")
            << QStringLiteral("drie") << QStringList{"2:drie=every 2h", "3:drie=every 2h"};
        QTest::newRow("unchanged") << QStringLiteral("twee") << QStringList{"2:twee=daily 09:00", "3:drie=every 2h"};
    }

    void editedTextTakesItsReminderAlong()
    {
        QFETCH(QString, newText);
        QFETCH(QStringList, expected);
        storeList({QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie")});
        const QDateTime now = QDateTime::currentDateTime();
        // Reminders are set by message number, from 1. The test assumes parse succeeds for these
        // two rules.
        Reminders::set(2, *Reminder::parse(QStringLiteral("daily 09:00")), now);
        Reminders::set(3, *Reminder::parse(QStringLiteral("every 2h")), now);

        frmEditMessages dialog;
        dialog.show();
        // The text is set directly on the item, with no editor opened, before OK.
        dialog.ListView1->topLevelItem(1)->setText(0, newText);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);

        // Refreshed before reading back, as rotationRow also does after OK, so the check sees the
        // store as OK left it.
        SettingsStore::refresh();
        QStringList shown;
        // Pairs each message in the list with its reminder; only messages that have one give a
        // line.
        for (const Reminders::Line &line : Reminders::linesFor(MessageList::read(), Reminders::load()))
            shown << QStringLiteral("%1:%2=%3")
                         .arg(line.number)
                         .arg(line.entry.message, Reminder::normalForm(line.entry.rule));
        QCOMPARE(shown, expected);
    }

    // The rotation's row: what is stored is chosen, OK stores the choice
    // with the list; a value a script set is kept.
    void rotationRow_data()
    {
        // The Rotation value stored before the dialog opens; an empty value means none is stored.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The combo index chosen before OK: 3 is "15m", 0 is off.
        QTest::addColumn<int>("choose"); // -1: leave it
        QTest::addColumn<QString>("after");
        // No stored value shows "off". A stored "1h" shows as "60". A value from a script, "5s",
        // shows as it is and is stored again unchanged.
        QTest::newRow("off to 15") << QString() << QStringLiteral("off") << 3 << QStringLiteral("15m");
        QTest::newRow("60 to off") << QStringLiteral("1h") << QStringLiteral("60") << 0 << QString();
        QTest::newRow("a script's 5s kept")
            << QStringLiteral("5s") << QStringLiteral("5s") << -1 << QStringLiteral("5s");
    }

    void rotationRow()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(int, choose);
        QFETCH(QString, after);
        storeList({QStringLiteral("een")});
        if (!stored.isEmpty())
            QVERIFY(Reminders::setRotation(*Rotation::parse(stored)));
        frmEditMessages dialog;
        dialog.show();
        QCOMPARE(dialog.cboRotation->currentText(), shown);
        // Six fixed choices; a stored value that is not among them is added as a seventh.
        QCOMPARE(dialog.cboRotation->count(), stored == QLatin1String("5s") ? 7 : 6);
        if (choose >= 0)
            dialog.cboRotation->setCurrentIndex(choose);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        SettingsStore::refresh();
        // Off stores an empty value, which Get returns the same as a missing key with the
        // QString() default.
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Rotation"), QString()), after);
    }

    // The second column: each message's rule and when it is next due; it
    // follows an edited text, and cannot be typed into.
    void reminderColumn()
    {
        // Only message 2 gets a reminder, so row 0's second column must stay empty.
        storeList({QStringLiteral("een"), QStringLiteral("twee")});
        const QDateTime now = QDateTime::currentDateTime();
        Reminders::set(2, *Reminder::parse(QStringLiteral("in 2h")), now);
        const QString next =
            now.addSecs(7200).toString(QStringLiteral("yyyy-MM-dd HH:mm")); // whole seconds: the same minute
        frmEditMessages dialog;
        dialog.show();
        QCOMPARE(dialog.ListView1->topLevelItem(0)->text(1), QString());
        // The cell reads the rule, an en dash, then the next due time.
        QVERIFY2(dialog.ListView1->topLevelItem(1)->text(1).startsWith(QStringLiteral("in 2h \u2013 ")),
                 qPrintable(dialog.ListView1->topLevelItem(1)->text(1)));
        // mid(8) skips the 8 characters of "in 2h – ": five for the rule, then a space, the dash
        // and a space. A 60-second tolerance covers a minute that ticks over between now and the
        // dialog's own clock.
        QVERIFY(qAbs(QDateTime::fromString(dialog.ListView1->topLevelItem(1)->text(1).mid(8),
                                           QStringLiteral("yyyy-MM-dd HH:mm"))
                         .secsTo(QDateTime::fromString(next, QStringLiteral("yyyy-MM-dd HH:mm")))) <= 60);
        // Editing the text must not clear the reminder cell.
        dialog.ListView1->topLevelItem(1)->setText(0, QStringLiteral("zwei"));
        QVERIFY(dialog.ListView1->topLevelItem(1)->text(1).startsWith(QStringLiteral("in 2h")));
        dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(1), 1);
        // Asking to edit column 1 opens no line edit, so the reminder cannot be typed into.
        dialog.ListView1->editItem(dialog.ListView1->topLevelItem(1), 1);
        QVERIFY(!dialog.ListView1->findChild<QLineEdit *>());
    }

    void removeSelectsWhatIsLeft_data()
    {
        // The row to remove from een, twee, drie.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("selected");
        // Removing the first row selects the new first row; removing the last selects the new
        // last; both are twee.
        QTest::newRow("first") << 0 << QStringLiteral("twee");
        QTest::newRow("last") << 2 << QStringLiteral("twee");
    }

    void removeSelectsWhatIsLeft()
    {
        QFETCH(int, row);
        QFETCH(QString, selected);
        storeList({QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie")});
        frmEditMessages dialog;
        selectRow(dialog, row);
        // click() works on a dialog that was never shown, since it needs no mouse position.
        dialog.btnRemove->click();
        QCOMPARE(selectedText(dialog.ListView1), selected);
    }

    // Delete in the list is Remove from the keyboard; while a message is
    // being edited it deletes text instead.
    void deleteKeyInTheListRemovesTheSelectedMessage()
    {
        storeList({QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie")});
        frmEditMessages dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The list needs keyboard focus for Delete to reach it.
        dialog.ListView1->setFocus(Qt::TabFocusReason);
        selectRow(dialog, 1);
        QTest::keyClick(dialog.ListView1, Qt::Key_Delete);
        QCOMPARE(itemTexts(dialog.ListView1), (QStringList{QStringLiteral("een"), QStringLiteral("drie")}));
        QCOMPARE(selectedText(dialog.ListView1), QStringLiteral("drie"));
        // Delete, like Remove, only changes the dialog until OK.
        QCOMPARE(onDisk(QStringLiteral("Count")), QStringLiteral("3")); // nothing written before OK

        // Opens an in-place editor on row 0, een.
        dialog.ListView1->editItem(dialog.ListView1->topLevelItem(0));
        auto *line = dialog.ListView1->findChild<QLineEdit *>();
        QVERIFY(line);
        // Polled, because the line edit gets focus only after pending events have run.
        QTRY_VERIFY(line->hasFocus());
        line->setCursorPosition(0);
        // Delete with the cursor at 0 removes the first letter, een becomes en, and the row count
        // stays 2, so the key was not taken as Remove.
        QTest::keyClick(line, Qt::Key_Delete);
        QCOMPARE(line->text(), QStringLiteral("en"));
        QCOMPARE(dialog.ListView1->topLevelItemCount(), 2);
    }

    void listIsNamedForScreenReaders()
    {
        frmEditMessages dialog;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(dialog.ListView1);
        QVERIFY(list);
        // The list's accessible name is what a screen reader announces for it.
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Messages"));
    }

    void removeWithoutSelectionDoesNothing()
    {
        storeList({QStringLiteral("een"), QStringLiteral("twee")});
        frmEditMessages dialog;
        dialog.show();
        // With nothing selected, Remove changes nothing and shows no message.
        QTest::mouseClick(dialog.btnRemove, Qt::LeftButton);
        QCOMPARE(itemTexts(dialog.ListView1), (QStringList{QStringLiteral("een"), QStringLiteral("twee")}));
        QVERIFY(m_prompter->messages.isEmpty());

        // Removing the only message leaves nothing selected, and Remove again is harmless.
        storeList({QStringLiteral("een")});
        frmEditMessages single;
        selectRow(single, 0);
        single.btnRemove->click();
        // The second click finds an empty list and must do nothing.
        single.btnRemove->click();
        QVERIFY(itemTexts(single.ListView1).isEmpty());
    }

    void enterRightAfterOpeningRewritesTheList()
    {
        // Key "2" is missing and reads "Bericht"; OK writes that text back.
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("2"));
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("een"));
        QVERIFY(SettingsStore::sync());

        frmEditMessages dialog;
        answerEditor([](frmEditMessages *editor) {
            QWidget *focus = QApplication::focusWidget();
            // The dialog opens with focus on OK.
            QCOMPARE(focus, editor->btnOK);
            // Return on the default button accepts the dialog.
            QTest::keyClick(focus, Qt::Key_Return);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(onDisk(QStringLiteral("Count")), QStringLiteral("2"));
        QCOMPARE(onDisk(QStringLiteral("1")), QStringLiteral("een"));
        // The missing key was shown as "Bericht", and OK writes that text back under key 2.
        QCOMPARE(onDisk(QStringLiteral("2")), QStringLiteral("Bericht"));
    }

    void emptyListStoresCountZero()
    {
        // No list was stored, so the dialog opens empty.
        frmEditMessages dialog;
        dialog.btnOK->click();
        // An empty list still writes Count, as "0".
        QCOMPARE(onDisk(QStringLiteral("Count")), QStringLiteral("0"));
    }

    void addRefusesMoreThanTheNoteHolds()
    {
        QStringList full;
        // 99 stored messages leave room for exactly one more.
        for (int k = 1; k <= 99; ++k)
            full << QString::number(k);
        storeList(full);

        frmEditMessages dialog;
        dialog.show();
        // Two answers are queued; if the second Add asked again it would take "te veel" and the
        // list would grow to 101.
        m_prompter->inputs << QStringLiteral("honderd") << QStringLiteral("te veel");
        QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
        // The 100th message is added with no notice.
        QCOMPARE(dialog.ListView1->topLevelItemCount(), 100);
        QVERIFY(m_prompter->messages.isEmpty());

        QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
        QCOMPARE(dialog.ListView1->topLevelItemCount(), 100);
        // Only one prompt was shown: the second Add refuses before it asks.
        QCOMPARE(m_prompter->prompts.size(), 1); // not asked for a text it cannot keep
        QCOMPARE(m_prompter->messages.size(), 1);
        QVERIFY(m_prompter->messages.first().contains(QLatin1String("100")));

        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QCOMPARE(onDisk(QStringLiteral("Count")), QStringLiteral("100"));
        QCOMPARE(onDisk(QStringLiteral("100")), QStringLiteral("honderd"));
        // onDisk gives "<absent>" for a key that was never written.
        QCOMPARE(onDisk(QStringLiteral("101")), QStringLiteral("<absent>"));
    }

    void leavingWithoutOKWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << QStringLiteral("cancel");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("close box") << QStringLiteral("close");
        // "fresh" stores nothing first, so no settings file exists; fileBytes gives "<no file>"
        // both before and after.
        QTest::newRow("Cancel on a fresh system") << QStringLiteral("fresh");
    }

    void leavingWithoutOKWritesNothing()
    {
        QFETCH(QString, how);
        if (how != QLatin1String("fresh"))
            storeList({QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie")});
        const QByteArray before = fileBytes();

        frmEditMessages dialog;
        // One queued answer for each of the three Add clicks below.
        m_prompter->inputs << QStringLiteral("vier") << QStringLiteral("vijf") << QStringLiteral("zes");
        answerEditor([how](frmEditMessages *editor) {
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(editor->btnAdd, Qt::LeftButton);
            // Row 0 is then removed, so the editor's list differs from the stored one whichever
            // way the dialog is left.
            editor->ListView1->setCurrentItem(editor->ListView1->topLevelItem(0));
            QTest::mouseClick(editor->btnRemove, Qt::LeftButton);
            if (how == QLatin1String("escape"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                editor->close();
            else
                QTest::mouseClick(editor->btnCancel, Qt::LeftButton);
        });
        // Cancel, Esc and the close box each end exec() with Rejected.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // Flushing the program's store after the dialog must still leave the file as it was, so no
        // edit was kept waiting in memory either.
        QVERIFY(SettingsStore::sync());
        QCOMPARE(fileBytes(), before);
        // The program's cached store still holds the old Count, 3, or no Count at all on a fresh
        // system.
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("<absent>")),
                 how == QLatin1String("fresh") ? QStringLiteral("<absent>") : QStringLiteral("3"));
    }

    void editInPlace_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("commitWithEnter");
        QTest::addColumn<QString>("stored");
        // Enter commits the typed text with its spaces kept.
        QTest::newRow("F2, Enter") << QStringLiteral(" nieuw ") << true << QStringLiteral(" nieuw ");
        // OK pressed while the line edit is still open commits the typed text as well.
        QTest::newRow("F2, then OK at once") << QStringLiteral("nieuw") << false << QStringLiteral("nieuw");
        // An emptied text is refused, and the row keeps twee.
        QTest::newRow("emptied keeps the text") << QString() << true << QStringLiteral("twee");
    }

    void editInPlace()
    {
        QFETCH(QString, typed);
        QFETCH(bool, commitWithEnter);
        QFETCH(QString, stored);
        storeList({QStringLiteral("een"), QStringLiteral("twee")});

        frmEditMessages dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.ListView1->setFocus();
        selectRow(dialog, 1);
        // F2 opens an in-place editor on the current row, and focus moves to its line edit.
        QTest::keyClick(dialog.ListView1, Qt::Key_F2);
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        // Select all and Delete clear the old text before the new text is typed.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, typed);
        if (commitWithEnter) {
            QTest::keyClick(line, Qt::Key_Return);
            QVERIFY(dialog.isVisible()); // Enter ends the edit, not the dialog
            // Waits until no widget remains on the current cell, then until the row shows the
            // result.
            QTRY_VERIFY(!dialog.ListView1->indexWidget(dialog.ListView1->currentIndex()));
            QTRY_COMPARE(dialog.ListView1->topLevelItem(1)->text(0), stored);
        }
        // In the row without Enter, this click is what commits the text still being typed.
        dialog.btnOK->click();
        QCOMPARE(onDisk(QStringLiteral("2")), stored);
        QCOMPARE(onDisk(QStringLiteral("1")), QStringLiteral("een"));
    }

    // Another program writes the list while the editor is open: OK asks
    // before it replaces that list, and each answer does what it says.
    void listChangedElsewhereWhileOpen_data()
    {
        // The queued answer to OK's question: 0 keep my list, 1 take theirs, 2 go back, -1 box
        // closed without an answer.
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QStringList>("shown");  // in the editor afterwards
        QTest::addColumn<QStringList>("stored"); // on disk afterwards
        // mine is the editor's list after twee is removed and mijn added; theirs is the list
        // written from outside.
        const QStringList mine{QStringLiteral("een"), QStringLiteral("mijn")};
        const QStringList theirs{QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("van elders")};
        // Only "keep my list" writes the editor's list and closes it. "take theirs" loads their
        // list into the editor. "go back" and a closed box leave both lists as they are.
        QTest::newRow("keep my list") << 0 << false << mine << mine;
        QTest::newRow("take theirs") << 1 << true << theirs << theirs;
        QTest::newRow("go back") << 2 << true << mine << theirs;
        QTest::newRow("box closed") << -1 << true << mine << theirs;
    }

    void listChangedElsewhereWhileOpen()
    {
        QFETCH(int, choice);
        QFETCH(bool, stillOpen);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, stored);
        storeList({QStringLiteral("een"), QStringLiteral("twee")});
        frmEditMessages dialog;
        dialog.show();
        selectRow(dialog, 1);
        dialog.btnRemove->click();
        m_prompter->inputs << QStringLiteral("mijn");
        dialog.btnAdd->click();

        // As a sync tool writes: a new file renamed over the old one.
        const QString other = m_store->filePath(QStringLiteral("from-elsewhere"));
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Same key layout as the program uses: a [Messages] section with Count and numbered
            // keys.
            file.write("[Messages]\nCount=3\n1=een\n2=twee\n3=van elders\n");
        }
        // The new file gets a modification time far in the past, so the change must be noticed
        // even though the file's time moved backwards.
        const utimbuf old{1000000000, 1000000000};
        QCOMPARE(::utime(QFile::encodeName(other).constData(), &old), 0);
        // rename replaces the file in one step, giving a new file at the same path rather than
        // changing the old one.
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_store->fileName()).constData()) ==
                0);

        // choices_ holds queued answers; choices records the buttons each question offered.
        m_prompter->choices_ << choice;
        dialog.btnOK->click();
        QCOMPARE(m_prompter->choices.size(), 1);
        // The buttons are offered in this order, which fixes the meaning of the queued index.
        QCOMPARE(m_prompter->choices.first(), (QStringList{QStringLiteral("Keep my list"),
                                                           QStringLiteral("Take theirs"), QStringLiteral("Go back")}));
        QCOMPARE(dialog.isVisible(), stillOpen);
        QCOMPARE(itemTexts(dialog.ListView1), shown);
        QCOMPARE(onDisk(QStringLiteral("Count")), QString::number(stored.size()));
        for (int k = 1; k <= stored.size(); ++k)
            QCOMPARE(onDisk(QString::number(k)), stored.at(k - 1));
        // After taking theirs, the editor holds what is on disk, so the next OK asks nothing.
        if (choice == 1) {
            // Their list, now in the editor, is stored with the next OK without a question.
            dialog.btnOK->click();
            QCOMPARE(m_prompter->choices.size(), 1);
            QVERIFY(!dialog.isVisible());
        }
    }

    void tooLongAMessageIsRefusedAndTheEditorStaysOpen()
    {
        storeList({QStringLiteral("een")});
        frmEditMessages dialog;
        dialog.show();
        // One character over MaxLength.
        m_prompter->inputs << QString(MessageList::MaxLength + 1, QLatin1Char('x'));
        dialog.btnAdd->click();
        // The message names 2000 as the limit.
        QCOMPARE(m_prompter->messages, QStringList{QStringLiteral("A message holds at most 2000 characters.")});
        // The long answer is refused; the list is unchanged and the dialog stays open.
        QCOMPARE(itemTexts(dialog.ListView1), QStringList{QStringLiteral("een")});
        QVERIFY(dialog.isVisible());
    }

    void storeThatCannotBeWrittenKeepsTheDialogOpen()
    {
        // A folder where the file should be: every write fails, even as root.
        const QString blocked = m_store->filePath(QStringLiteral("blocked.conf"));
        // A folder at the file's path makes the open for writing fail whatever the permissions.
        QVERIFY(QDir().mkpath(blocked));
        // The store is pointed at that folder, so every later write, OK's included, fails.
        SettingsStore::useFile(blocked);
        // The list the program last knew of, which a failed OK must not replace.
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("1"));
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("oud"));

        frmEditMessages dialog;
        dialog.show();
        // The editor's list is replaced completely: oud removed, two new messages added.
        dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(0));
        dialog.btnRemove->click();
        m_prompter->inputs << QStringLiteral("nieuw") << QStringLiteral("nog een");
        dialog.btnAdd->click();
        dialog.btnAdd->click();
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);

        // A failed write leaves the dialog open, not accepted, with exactly one message that the
        // list could not be saved.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(m_prompter->messages.size(), 1);
        QVERIFY(m_prompter->messages.first().contains(QLatin1String("could not be saved")));
        // The edits are still in the editor, so the user can try again or cancel.
        QCOMPARE(itemTexts(dialog.ListView1), (QStringList{QStringLiteral("nieuw"), QStringLiteral("nog een")}));
        // The note, reading the store after the dialog, still finds the earlier list.
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QString()),
                 QStringLiteral("1"));
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("1"), QString()), QStringLiteral("oud"));
        // No key 2 appeared, so nothing of the failed write reached the store.
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("2"), QStringLiteral("<absent>")),
                 QStringLiteral("<absent>"));

        // Cancel still closes the dialog after a failed OK.
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    void openedFromTheNote_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QString>("message");
        // OK stores only drie, so the note shows message 1 of 1. Cancel leaves the list as it was,
        // on message 2 of 3.
        QTest::newRow("OK") << true << QStringLiteral("(1 van de 1 berichten)") << QStringLiteral("drie");
        QTest::newRow("Cancel") << false << QStringLiteral("(2 van de 3 berichten)") << QStringLiteral("twee");
    }

    void openedFromTheNote()
    {
        QFETCH(bool, ok);
        QFETCH(QString, countLine);
        QFETCH(QString, message);
        storeList({QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie")});
        // The note starts on message 2, twee.
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("2"));

        frmMain note;
        const NoteControls ui(note);
        // Load reads the list and the index, which the count label then shows.
        note.Load();
        QCOMPARE(ui.labMessageCount->text(), QStringLiteral("(2 van de 3 berichten)"));
        // Sounds from loading are cleared, so played counts only what happens from the edit
        // onwards.
        m_player->played.clear();

        answerEditor([ok](frmEditMessages *editor) {
            QCOMPARE(itemTexts(editor->ListView1),
                     (QStringList{QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("drie")}));
            // Removing row 0 twice removes een and then twee, which leaves only drie.
            for (int row : {0, 0}) {
                editor->ListView1->setCurrentItem(editor->ListView1->topLevelItem(row));
                QTest::mouseClick(editor->btnRemove, Qt::LeftButton);
            }
            QTest::mouseClick(ok ? editor->btnOK : editor->btnCancel, Qt::LeftButton);
        });
        // The click opens the editor with exec(); it returns only after answerEditor's act has
        // closed it.
        QTest::mouseClick(ui.btnEdit, Qt::LeftButton);

        // No dialog is left open after the edit.
        QVERIFY(!QApplication::activeModalWidget());
        // Exactly one sound plays, the same for OK and for Cancel.
        QCOMPARE(m_player->played, QStringList{QStringLiteral("Esmemop.wav")});
        QCOMPARE(ui.labMessageCount->text(), countLine);
        QCOMPARE(ui.labMessage->text(), message);
    }
};

// QTEST_MAIN builds the application object and runs every private slot of TestEditMessages as a
// test.
QTEST_MAIN(TestEditMessages)
#include "tst_editmessages.moc"
