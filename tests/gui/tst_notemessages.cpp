// The note's message table as the user sees it: the count line, the message
// and the number stored for the next start, over many kinds of store contents.
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsStore.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

using Entries = QMap<QString, QString>; // "Section/key" -> stored text

namespace {
// The message expected whenever the store holds no usable list: the count line then reads one of
// one, and 1 is stored as the index. The "first run", "no count", "count -1" and "count not a
// number" rows all end here.
const QString Welcome = QStringLiteral("Welkom by Ruvelin\u00B4s Computer Notavo");

// Stores the index text exactly as given, so rows can feed it out-of-range or non-numeric values.
// Every row built on it has "een", "twee" and "drie" at positions 1 to 3.
Entries threeMessages(const QString &index)
{
    return {{"Messages/Count", "3"},
            {"Messages/1", "een"},
            {"Messages/2", "twee"},
            {"Messages/3", "drie"},
            {"State/MessageIndex", index}};
}

// Saves each "Section/key" entry, as the editor or an earlier run would have.
void store(const Entries &entries)
{
    // Text before the first slash becomes the section and everything after it becomes the key, so
    // "Messages/1" is saved as key "1" in section "Messages". Entries is a QMap, so entries are
    // saved in sorted key order.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        SettingsStore::Save(it.key().section(QLatin1Char('/'), 0, 0), it.key().section(QLatin1Char('/'), 1),
                            it.value());
}
} // namespace

// Each test function, and each data row, gets a fresh TemporaryStore from init that cleanup drops.
// Entries stored for one row therefore never reach the next.
class TestNoteMessages : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test function, so every frmMain built here uses the folder named by
    // NOTAVO_DATA_DIR.
    void initTestCase() { ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR)); }

    // emplace builds a new store before each row. QVERIFY stops the row at once if the store is
    // not valid, so nothing runs against an unusable store.
    void init() { QVERIFY(m_store.emplace().isValid()); }

    // Destroying the store after each row lets the next init start empty, which the "first run"
    // row depends on.
    void cleanup() { m_store.reset(); }

    // Each row gives the store contents and a click script. It then gives the count line, the
    // message and the stored State/MessageIndex text expected after Load and the clicks.
    void showsStoredMessage_data()
    {
        QTest::addColumn<Entries>("stored");
        QTest::addColumn<QString>("clicks"); // u = up arrow, d = down arrow
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QString>("message");
        // Compared against SettingsStore::Get with the default "absent", so it proves that the
        // note itself wrote the index.
        QTest::addColumn<QString>("storedIndex");

        QTest::newRow("first run") << Entries{} << ""
                                   << "(1 van de 1 berichten)" << Welcome << "1";
        QTest::newRow("no count, index 4") << Entries{{"State/MessageIndex", "4"}} << ""
                                           << "(1 van de 1 berichten)" << Welcome << "1";
        // Messages/1 exists, yet the welcome message shows, so a count of -1 is read as no list at
        // all. The "negative count" row below reads -5 as an empty list instead.
        QTest::newRow("count -1 is no list") << Entries{{"Messages/Count", "-1"}, {"Messages/1", "oud"}} << ""
                                             << "(1 van de 1 berichten)" << Welcome << "1";
        QTest::newRow("count not a number") << Entries{{"Messages/Count", "abc"}, {"Messages/1", "oud"}} << ""
                                            << "(1 van de 1 berichten)" << Welcome << "1";
        // An index above the count is clamped to the last message: 7 with three messages shows
        // "drie" and stores 3.
        QTest::newRow("index above count") << threeMessages("7") << ""
                                           << "(3 van de 3 berichten)"
                                           << "drie"
                                           << "3";
        // An index of 0, a negative index and non-numeric text all fall back to the first message,
        // as the next two rows show.
        QTest::newRow("index 0") << threeMessages("0") << ""
                                 << "(1 van de 3 berichten)"
                                 << "een"
                                 << "1";
        QTest::newRow("index -2") << threeMessages("-2") << ""
                                  << "(1 van de 3 berichten)"
                                  << "een"
                                  << "1";
        QTest::newRow("index not a number") << threeMessages("xyz") << ""
                                            << "(1 van de 3 berichten)"
                                            << "een"
                                            << "1";
        // Only Messages/2 is stored, yet the count still gives five positions, and the stored
        // index 2 is kept.
        QTest::newRow("second of five") << Entries{{"Messages/Count", "5"},
                                                   {"Messages/2", "twee"},
                                                   {"State/MessageIndex", "2"}}
                                        << ""
                                        << "(2 van de 5 berichten)"
                                        << "twee"
                                        << "2";
        // A position without its own entry shows "Bericht" but still counts toward the total.
        QTest::newRow("missing text reads Bericht")
            << Entries{{"Messages/Count", "2"}, {"Messages/1", "een"}, {"State/MessageIndex", "2"}} << ""
            << "(2 van de 2 berichten)"
            << "Bericht"
            << "2";
        // A count of 0 is an empty list even though Messages/1 exists: the count line shows zero,
        // the message is empty and 0 is stored.
        QTest::newRow("empty list") << Entries{{"Messages/Count", "0"}, {"Messages/1", "oud"}} << ""
                                    << "(0 van de 0 berichten)"
                                    << ""
                                    << "0";
        // The script "dud" means down, up, down. On an empty list the index stays at 0, yet each
        // click still plays one sound (see the check in showsStoredMessage).
        QTest::newRow("empty list, arrows stay at 0") << Entries{{"Messages/Count", "0"}} << "dud"
                                                      << "(0 van de 0 berichten)"
                                                      << ""
                                                      << "0";
        QTest::newRow("empty list, negative index")
            << Entries{{"Messages/Count", "0"}, {"State/MessageIndex", "-3"}} << ""
            << "(0 van de 0 berichten)"
            << ""
            << "0";
        QTest::newRow("negative count is an empty list")
            << Entries{{"Messages/Count", "-5"}, {"Messages/1", "oud"}} << ""
            << "(0 van de 0 berichten)"
            << ""
            << "0";
        QTest::newRow("down steps") << threeMessages("1") << "dd"
                                    << "(3 van de 3 berichten)"
                                    << "drie"
                                    << "3";
        QTest::newRow("down stops at last") << threeMessages("3") << "d"
                                            << "(3 van de 3 berichten)"
                                            << "drie"
                                            << "3";
        QTest::newRow("up stops at first") << threeMessages("1") << "uu"
                                           << "(1 van de 3 berichten)"
                                           << "een"
                                           << "1";
        QTest::newRow("up and down") << threeMessages("2") << "ddu"
                                     << "(2 van de 3 berichten)"
                                     << "twee"
                                     << "2";
        // The count is the largest 32-bit int but is capped at 100. Index 500 is clamped to 100,
        // so the hundredth message shows and 100 is stored.
        QTest::newRow("huge count shows the first hundred")
            << Entries{{"Messages/Count", "2147483647"}, {"Messages/100", "honderd"}, {"State/MessageIndex", "500"}}
            << ""
            << "(100 van de 100 berichten)"
            << "honderd"
            << "100";
        // The label must show the markup and ampersand as typed; the textFormat check in
        // showsStoredMessage confirms plain text.
        QTest::newRow("markup and ampersand shown as typed")
            << Entries{{"Messages/Count", "1"}, {"Messages/1", "<b>Tom & Jerry</b>"}} << ""
            << "(1 van de 1 berichten)"
            << "<b>Tom & Jerry</b>"
            << "1";
    }

    // The order matters: the store is filled before the note exists, the sound recorder is made
    // before the note, and the UI handles are taken before Load and the clicks.
    void showsStoredMessage()
    {
        QFETCH(Entries, stored);
        QFETCH(QString, clicks);
        QFETCH(QString, countLine);
        QFETCH(QString, message);
        QFETCH(QString, storedIndex);

        store(stored);
        RecordingSoundPlayer sounds;
        frmMain note;
        const NoteControls ui(note);
        note.Load();
        // Only 'u' means up; any other character clicks down.
        for (QChar c : clicks)
            (c == QLatin1Char('u') ? ui.btnMoveUp : ui.btnMoveDown)->click();

        // From 1 to 3 with "dd", at 3 with "d", at 1 with "uu", and "ddu" from 2 gives 3, 3, then
        // back to 2.
        QCOMPARE(ui.labMessageCount->text(), countLine);
        QCOMPARE(ui.labMessage->text(), message);
        QCOMPARE(ui.labMessage->textFormat(), Qt::PlainText);
        QCOMPARE(SettingsStore::Get("State", "MessageIndex", "absent"), storedIndex);
        // The note never writes the list itself.
        QCOMPARE(SettingsStore::Get("Messages", "Count", "absent"), stored.value("Messages/Count", "absent"));
        // Exactly one "Esalarm.wav" per click, including clicks that move nothing at the first or
        // last message or on an empty list.
        QCOMPARE(sounds.played, QStringList(clicks.size(), QStringLiteral("Esalarm.wav")));
    }

    // Another program changed the store while the note runs: the note shows
    // the list anew only when the list or the number differs from what it
    // shows, and says whether it did.
    void followsTheStore_data()
    {
        // Every row starts from threeMessages("2"), so before the change the note shows "twee" as
        // 2 of 3.
        QTest::addColumn<Entries>("changed");
        QTest::addColumn<bool>("followed");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QString>("message");

        QTest::newRow("nothing changed") << Entries{} << false << "(2 van de 3 berichten)"
                                         << "twee";
        // Writing the same text again is not a change, so followStore returns false and no signal
        // is sent.
        QTest::newRow("same text written again") << Entries{{"Messages/2", "twee"}} << false << "(2 van de 3 berichten)"
                                                 << "twee";
        QTest::newRow("the shown message") << Entries{{"Messages/2", "zwei"}} << true << "(2 van de 3 berichten)"
                                           << "zwei";
        // A change to a message that is not shown still counts as followed, although the visible
        // text stays "twee".
        QTest::newRow("another message") << Entries{{"Messages/3", "drei"}} << true << "(2 van de 3 berichten)"
                                         << "twee";
        QTest::newRow("one more message")
            << Entries{{"Messages/Count", "4"}, {"Messages/4", "vier"}} << true << "(2 van de 4 berichten)"
            << "twee";
        // Changing only the stored number moves the note to 3 of 3, "drie".
        QTest::newRow("the number") << Entries{{"State/MessageIndex", "3"}} << true << "(3 van de 3 berichten)"
                                    << "drie";
    }

    void followsTheStore()
    {
        QFETCH(Entries, changed);
        QFETCH(bool, followed);
        QFETCH(QString, countLine);
        QFETCH(QString, message);

        store(threeMessages("2"));
        frmMain note;
        const NoteControls ui(note);
        note.Load();
        // The spy is made after Load, so any messageShown that Load sends is not counted; only the
        // follow can add one.
        QSignalSpy shown(&note, &frmMain::messageShown);
        store(changed);

        QCOMPARE(note.followStore(), followed);
        QCOMPARE(shown.size(), followed ? 1 : 0);
        QCOMPARE(ui.labMessageCount->text(), countLine);
        QCOMPARE(ui.labMessage->text(), message);
        // Once followed, the same store is nothing new.
        QVERIFY(!note.followStore());
    }

    // Focus is first put on btnEdit, so the check proves that the arrow click itself moves focus
    // to Picture1.
    void arrowsGiveFocusToTheKeyboardSink()
    {
        store(threeMessages("2"));
        RecordingSoundPlayer sounds;
        frmMain note;
        const NoteControls ui(note);
        note.Load();
        ui.btnEdit->setFocus();
        ui.btnMoveDown->click();
        QCOMPARE(note.focusWidget(), static_cast<QWidget *>(ui.Picture1));
    }

private:
    // Held in std::optional so that init and cleanup decide exactly when each temporary store
    // exists.
    std::optional<TemporaryStore> m_store;
};

QTEST_MAIN(TestNoteMessages)
#include "tst_notemessages.moc"
