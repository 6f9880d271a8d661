/*
 * Tests that keys typed on the note are kept in a buffer of at most 100 entries, and that typing
 * the command word "zapall" removes the stored message count and shows the welcome message. Each
 * run gets a fresh temporary settings store from init and is seeded by storeMessages. It then
 * loads a frmMain, sends synthetic press and release events to a chosen widget, and checks the
 * buffer, the stored settings and the labels. The data rows vary the receiving widget, the letter
 * case, the modifiers and the keys placed between the letters.
 */
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

namespace {

// One key-down as the keyboard delivers it. Modifiers held come with the key,
// without a key-down of their own (QTest::keyClick would add one for Shift).
struct Stroke
{
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // True marks a press that repeats a held key; send then sends no release for it.
    bool autoRepeat;
};

// Builds one non-repeating stroke. The text defaults to empty, as for Caps Lock, F1 or Tab, which
// carry none.
Stroke key(int k, const QString &text = QString(), Qt::KeyboardModifiers m = {})
{
    return {k, m, text, false};
}

QList<Stroke> letters(const QString &word)
{
    QList<Stroke> strokes;
    for (QChar c : word) {
        const Qt::KeyboardModifiers m = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        // The key code is Qt::Key_A plus the upper-cased letter's offset from 'A', so only A to Z
        // map to letter keys. For example, 'Z' gives Key_Z with text "Z" and Shift, while 'z'
        // gives Key_Z with text "z" and no modifier.
        strokes << key(Qt::Key_A + (c.toUpper().unicode() - 'A'), QString(c), m);
    }
    return strokes;
}

QList<Stroke> repeated(const Stroke &stroke, int times)
{
    QList<Stroke> strokes;
    for (int i = 0; i < times; ++i)
        strokes << stroke;
    return strokes;
}

void send(QWidget *target, const Stroke &s)
{
    // sendEvent delivers at once, so the widget has handled the key before send returns and the
    // buffer can be checked after every stroke.
    QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text, s.autoRepeat);
    QApplication::sendEvent(target, &press);
    if (!s.autoRepeat) {
        QKeyEvent release(QEvent::KeyRelease, s.key, s.modifiers, s.text);
        QApplication::sendEvent(target, &release);
    }
}

void send(QWidget *target, const QList<Stroke> &strokes)
{
    for (const Stroke &s : strokes)
        send(target, s);
}

const QString Welcome = QStringLiteral("Welkom by Ruvelin\u00B4s Computer Notavo");

} // namespace

// Lets QList<Stroke> serve as a QTest data column read by QFETCH; initTestCase also registers it
// at run time.
Q_DECLARE_METATYPE(QList<Stroke>)

class TestTypedKeys : public QObject
{
    Q_OBJECT

private:
    // Optional so that init can build a fresh store for each run and cleanup can destroy it, which
    // points SettingsStore back at the user's own file.
    std::optional<TemporaryStore> m_store;
    RecordingSoundPlayer m_sounds; // keeps the note quiet; what it plays is not checked here

    QString stored(const QString &section, const QString &key)
    {
        // The fallback "<absent>" lets a missing key compare as its own string instead of as an
        // empty one.
        return SettingsStore::Get(section, key, QStringLiteral("<absent>"));
    }

    QString onDisk(const QString &path) { return m_store->onDisk(path); }

    // Seeds three messages with index 2, so a loaded note shows "twee" as "(2 van de 3
    // berichten)". With withCount false, only the count is left out; the texts and the index are
    // still written.
    void storeMessages(bool withCount)
    {
        if (withCount)
            SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("3"));
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("een"));
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("2"), QStringLiteral("twee"));
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("3"), QStringLiteral("drie"));
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("2"));
        QVERIFY(SettingsStore::sync());
    }

    QWidget *target(frmMain &note, const QString &name)
    {
        // The note's own object name selects the note itself; any other name is looked up among
        // its children and gives null if no child has it.
        return name == note.objectName() ? &note : note.findChild<QWidget *>(name);
    }

    // The state after the command ran: no count stored, one message of one showing Welcome, and
    // the index reset to 1.
    void expectWelcome(frmMain &note)
    {
        const NoteControls ui(note);
        QCOMPARE(stored(QStringLiteral("Messages"), QStringLiteral("Count")), QStringLiteral("<absent>"));
        QCOMPARE(ui.labMessageCount->text(), QStringLiteral("(1 van de 1 berichten)"));
        QCOMPARE(ui.labMessage->text(), Welcome);
        QCOMPARE(stored(QStringLiteral("State"), QStringLiteral("MessageIndex")), QStringLiteral("1"));
        // Only the count goes; the texts stay for the editor to write over.
        QCOMPARE(stored(QStringLiteral("Messages"), QStringLiteral("1")), QStringLiteral("een"));
        QCOMPARE(stored(QStringLiteral("Messages"), QStringLiteral("3")), QStringLiteral("drie"));
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QList<Stroke>>();
        // Set before any note is built. NOTAVO_DATA_DIR must be defined as a macro at compile
        // time.
        ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR));
    }

    // Fails the run if the temporary folder could not be created.
    void init() { QVERIFY(m_store.emplace().isValid()); }

    void cleanup() { m_store.reset(); }

    void commandWord_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QList<Stroke>>("strokes");
        QTest::addColumn<bool>("runs");
        // Compared with endsWith, so anything typed earlier does not matter.
        QTest::addColumn<QString>("tail"); // the end of the buffer afterwards

        const QList<Stroke> zapall = letters(QStringLiteral("zapall"));
        QTest::newRow("lower case on Picture1") << "Picture1" << zapall << true << "ZAPALL";
        QTest::newRow("on the note itself") << "frmMain" << zapall << true << "ZAPALL";
        QTest::newRow("on the credit picture") << "picSplash" << zapall << true << "ZAPALL";
        QTest::newRow("mixed case ZaPaLl") << "Picture1" << letters(QStringLiteral("ZaPaLl")) << true << "ZAPALL";
        // Caps Lock leaves a mark of its own before the letters, yet the word still runs because
        // only the end of the buffer counts.
        QTest::newRow("after Caps Lock") << "Picture1"
                                         << (QList<Stroke>{key(Qt::Key_CapsLock)} + letters(QStringLiteral("ZAPALL")))
                                         << true << "\x14ZAPALL";
        // Shift pressed alone leaves a mark between the letters, so the last six entries are no
        // longer the word.
        QTest::newRow("Shift between letters")
            << "Picture1"
            << (letters(QStringLiteral("za")) + QList<Stroke>{key(Qt::Key_Shift, {}, Qt::ShiftModifier)} +
                letters(QStringLiteral("pall")))
            << false << "ZA\x10PALL";
        QTest::newRow("space between letters")
            << "Picture1" << (letters(QStringLiteral("zap")) + QList<Stroke>{key(Qt::Key_Space, " ")} + letters("all"))
            << false << "ZAP ALL";
        // A key with no code is kept as the replacement character U+FFFD, which breaks the word.
        QTest::newRow("a key without a code between letters")
            << "Picture1"
            << (letters(QStringLiteral("zap")) + QList<Stroke>{key(Qt::Key_unknown, QStringLiteral("\u00E9"))} +
                letters("all"))
            << false << "ZAP\uFFFDALL";
        // Keypad 1 is kept as a lower-case 'a' and counts toward the word, while letters are kept
        // in upper case whatever the Shift state.
        QTest::newRow("keypad 1 counts as a")
            << "Picture1" << QList<Stroke>{key(Qt::Key_Z, "z"), key(Qt::Key_1, "1", Qt::KeypadModifier),
                                           key(Qt::Key_P, "p"), key(Qt::Key_1, "1", Qt::KeypadModifier),
                                           key(Qt::Key_L, "l"), key(Qt::Key_L, "l")}
            << true << "ZaPaLL";
        // F1 is kept as a lower-case 'p' and completes the word.
        QTest::newRow("F1 counts as p") << "Picture1"
                                        << (letters(QStringLiteral("za")) + QList<Stroke>{key(Qt::Key_F1)} +
                                            letters(QStringLiteral("all")))
                                        << true << "ZApALL";
        // The digit 1 without the keypad modifier is kept as "1" and does not stand in for 'a'.
        QTest::newRow("digit 1 is not a")
            << "Picture1"
            << (letters(QStringLiteral("z")) + QList<Stroke>{key(Qt::Key_1, "1")} + letters(QStringLiteral("pall")))
            << false << "Z1PALL";
        // The repeating press of the held L has no release, and it still adds the final L.
        QTest::newRow("held L repeats") << "Picture1"
                                        << (letters(QStringLiteral("zapal")) +
                                            QList<Stroke>{{Qt::Key_L, {}, "l", true}})
                                        << true << "ZAPALL";
        // 97 x's plus six letters make 103 strokes. The buffer keeps the last 100, and the word at
        // its end still runs.
        QTest::newRow("word across the cut")
            << "Picture1" << (repeated(key(Qt::Key_X, "x"), 97) + letters(QStringLiteral("zapall"))) << true
            << "ZAPALL";
        QTest::newRow("only part of the word") << "Picture1" << letters(QStringLiteral("zapal")) << false << "ZAPAL";
    }

    void commandWord()
    {
        QFETCH(QString, where);
        QFETCH(QList<Stroke>, strokes);
        QFETCH(bool, runs);
        QFETCH(QString, tail);
        storeMessages(true);

        frmMain note;
        const NoteControls ui(note);
        note.Load();
        note.show();
        QCOMPARE(ui.labMessageCount->text(), QStringLiteral("(2 van de 3 berichten)"));

        QWidget *receiver = target(note, where);
        QVERIFY(receiver);
        for (const Stroke &s : strokes) {
            send(receiver, s);
            // Checked after every stroke, so the cap must hold throughout and not only at the end.
            QVERIFY(note.typedKeys().size() <= 100);
        }
        QVERIFY2(note.typedKeys().endsWith(tail), qPrintable(note.typedKeys().right(10)));
        // Each stroke in these rows, Caps Lock and Shift included, adds exactly one entry until
        // the 100 cap is reached.
        QCOMPARE(int(note.typedKeys().size()), qMin(int(strokes.size()), 100));

        if (runs) {
            expectWelcome(note);
            // A failed QCOMPARE inside expectWelcome returns only from that helper, so the test
            // stops here instead of running further checks.
            if (QTest::currentTestFailed())
                return;
            QVERIFY(SettingsStore::sync());
            // After sync, the file itself has lost the count but still holds the message texts.
            QCOMPARE(onDisk(QStringLiteral("Messages/Count")), QStringLiteral("<absent>"));
            QCOMPARE(onDisk(QStringLiteral("Messages/2")), QStringLiteral("twee"));
        } else {
            // When the word does not run, the note stays as it was loaded.
            QCOMPARE(stored(QStringLiteral("Messages"), QStringLiteral("Count")), QStringLiteral("3"));
            QCOMPARE(ui.labMessageCount->text(), QStringLiteral("(2 van de 3 berichten)"));
            QCOMPARE(ui.labMessage->text(), QStringLiteral("twee"));
        }
    }

    void typingWithNoCountStored()
    {
        // Without a count in the store, the word still leads to the welcome state.
        storeMessages(false);
        frmMain note;
        note.Load();
        send(NoteControls(note).Picture1, letters(QStringLiteral("zapall")));
        expectWelcome(note);
    }

    // Each typing of the word runs the command once: the key after it does not
    // run it again, typing the word again does.
    void runsOncePerTyping()
    {
        storeMessages(true);
        frmMain note;
        const NoteControls ui(note);
        note.Load();
        send(ui.Picture1, letters(QStringLiteral("zapall")));
        expectWelcome(note);
        if (QTest::currentTestFailed())
            return;

        // The editor saves a list of one.
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("1"));
        // After one more key the buffer no longer ends in the word, so the count of 1 saved just
        // before stays.
        send(ui.Picture1, key(Qt::Key_X, "x"));
        QCOMPARE(stored(QStringLiteral("Messages"), QStringLiteral("Count")), QStringLiteral("1"));

        // Typing the word again completes it anew and removes the count once more.
        send(ui.Picture1, letters(QStringLiteral("zapall")));
        expectWelcome(note);
    }

    // Keys that go to a focused button stay with it: letters do nothing,
    // Space and Enter click it, and none of them is typed on the note.
    void keysOnAFocusedButtonAreNotTyped_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<Stroke>>("strokes");
        QTest::addColumn<int>("clicks");

        const QList<Stroke> zapall = letters(QStringLiteral("zapall"));
        const QList<Stroke> space{key(Qt::Key_Space, " ")};
        const QList<Stroke> enter{key(Qt::Key_Return, "\r")};
        const QList<Stroke> keypadEnter{key(Qt::Key_Enter, "\r", Qt::KeypadModifier)};
        // Three buttons times six stroke lists give 18 rows. Only Space and the two Enter keys
        // click, so "zap Space all" clicks once.
        for (const char *button : {"btnMoveUp", "btnMoveDown", "btnEdit"}) {
            QTest::addRow("%s, zapall", button) << button << zapall << 0;
            QTest::addRow("%s, ZAPALL", button) << button << letters(QStringLiteral("ZAPALL")) << 0;
            QTest::addRow("%s, Space", button) << button << space << 1;
            QTest::addRow("%s, Enter", button) << button << enter << 1;
            QTest::addRow("%s, keypad Enter", button) << button << keypadEnter << 1;
            QTest::addRow("%s, zap Space all", button) << button << (letters("zap") + space + letters("all")) << 1;
        }
    }

    void keysOnAFocusedButtonAreNotTyped()
    {
        QFETCH(QString, button);
        QFETCH(QList<Stroke>, strokes);
        QFETCH(int, clicks);
        storeMessages(true);

        frmMain note;
        const NoteControls ui(note);
        note.Load();
        note.show();
        auto *control = note.findChild<QPushButton *>(button);
        QVERIFY(control);
        // Half the word typed on the note before, the other half after: the
        // word still runs if the button's keys left no mark in between.
        send(ui.Picture1, letters(QStringLiteral("za")));
        // What a click does is not looked at here (Edit would open the
        // editor): only that the button was clicked.
        QObject::disconnect(control, &QPushButton::clicked, &note, nullptr);
        // Counts clicks from this point on; the note's own handlers were disconnected just before.
        QSignalSpy clicked(control, &QPushButton::clicked);
        control->setFocus(Qt::TabFocusReason);

        // Sent straight to the button, not through the note or Picture1.
        send(control, strokes);
        QCOMPARE(clicked.size(), clicks);
        // Nothing typed on the button ran the command, since the count is still stored.
        QCOMPARE(stored(QStringLiteral("Messages"), QStringLiteral("Count")), QStringLiteral("3"));
        QCOMPARE(ui.labMessageCount->text(), QStringLiteral("(2 van de 3 berichten)"));
        // The welcome state here shows that the button's keys left nothing in the buffer between
        // "za" and "pall".
        send(ui.Picture1, letters(QStringLiteral("pall")));
        expectWelcome(note);
    }

    // Tab moves the focus on from the keyboard sink instead of being typed:
    // it leaves no mark between the letters of the word.
    void tabIsNotTyped()
    {
        storeMessages(true);
        frmMain note;
        const NoteControls ui(note);
        note.Load();
        // Tab between "zap" and "all" still lets the word run, so it is not recorded.
        send(ui.Picture1, letters(QStringLiteral("zap")) + QList<Stroke>{key(Qt::Key_Tab)} + letters("all"));
        expectWelcome(note);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs each private slot, with init
// and cleanup around each one. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestTypedKeys)
#include "tst_typedkeys.moc"
