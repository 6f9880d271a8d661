/*
 * Checks `VirtualKey::fromQt`, which turns a Qt key number and its modifier flags into an integer
 * code, against a table of expected codes. It also sweeps ranges of Qt keys to list exactly which
 * ones yield a code that reads as a letter of a command word. `codes_data` builds the rows that
 * QTest feeds one at a time to `codes`.
 */
#include "note/VirtualKey.h"

#include <QtTest>

class TestVirtualKey : public QObject
{
    Q_OBJECT

private slots:
    void codes_data()
    {
        // Column names must match the `QFETCH` names in `codes`. Keys are stored as plain `int` so
        // that row 85 can pass 0, which is no `Qt::Key` value.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("code");

        // A default-built flag set holds no modifiers at all.
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        QTest::newRow("A") << int(Qt::Key_A) << none << 65;
        QTest::newRow("Z") << int(Qt::Key_Z) << none << 90;
        // Shift does not change a letter's code: Shift+A still gives 65, not a lower-case code.
        QTest::newRow("shift+A stays upper case") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 65;
        QTest::newRow("ctrl+alt+P") << int(Qt::Key_P) << (Qt::ControlModifier | Qt::AltModifier) << 80;
        QTest::newRow("digit 0") << int(Qt::Key_0) << none << 48;
        QTest::newRow("digit 9") << int(Qt::Key_9) << none << 57;
        // The keypad flag moves digits to their own block, 96 plus the digit: keypad 0 gives 96
        // and keypad 9 gives 105, instead of 48 and 57.
        QTest::newRow("keypad 0") << int(Qt::Key_0) << keypad << 96;
        QTest::newRow("keypad 1 (a)") << int(Qt::Key_1) << keypad << 97;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << keypad << 105;
        QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << keypad << 106;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << keypad << 107;
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << keypad << 109;
        QTest::newRow("keypad .") << int(Qt::Key_Period) << keypad << 110;
        // A keypad comma gives 110, the same code as the keypad period.
        QTest::newRow("keypad ,") << int(Qt::Key_Comma) << keypad << 110;
        QTest::newRow("keypad /") << int(Qt::Key_Slash) << keypad << 111;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << 13;
        // Without Num Lock, keypad 1 arrives as End and keeps End's plain code 35 (as in row 53),
        // not the keypad block's 97.
        QTest::newRow("keypad 1 without Num Lock") << int(Qt::Key_End) << keypad << 35;
        QTest::newRow("keypad 5 without Num Lock") << int(Qt::Key_Clear) << keypad << 12;
        QTest::newRow("F1 (p)") << int(Qt::Key_F1) << none << 112;
        QTest::newRow("F12") << int(Qt::Key_F12) << none << 123;
        QTest::newRow("F24") << int(Qt::Key_F24) << none << 135;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << 8;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << 9;
        // Shift+Tab arrives as `Key_Backtab` but gives Tab's code 9.
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 9;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << 13;
        // A press of a modifier key arrives with its own flag already set, so these rows pass that
        // flag.
        QTest::newRow("Shift") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 16;
        QTest::newRow("Ctrl") << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier) << 17;
        QTest::newRow("Alt") << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier) << 18;
        QTest::newRow("Pause") << int(Qt::Key_Pause) << none << 19;
        QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << none << 20;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << none << 27;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << 32;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << 33;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << 34;
        QTest::newRow("End") << int(Qt::Key_End) << none << 35;
        QTest::newRow("Home") << int(Qt::Key_Home) << none << 36;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << 37;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << 38;
        QTest::newRow("Right") << int(Qt::Key_Right) << none << 39;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << 40;
        QTest::newRow("Print") << int(Qt::Key_Print) << none << 44;
        QTest::newRow("Insert") << int(Qt::Key_Insert) << none << 45;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << 46;
        QTest::newRow("Super") << int(Qt::Key_Super_L) << none << 91;
        QTest::newRow("Menu") << int(Qt::Key_Menu) << none << 93;
        QTest::newRow("Num Lock") << int(Qt::Key_NumLock) << none << 144;
        QTest::newRow("Scroll Lock") << int(Qt::Key_ScrollLock) << none << 145;
        QTest::newRow("Volume Up") << int(Qt::Key_VolumeUp) << none << 175;
        // Punctuation by the key that carries it, shifted or not.
        QTest::newRow("!") << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::ShiftModifier) << int('1');
        QTest::newRow(")") << int(Qt::Key_ParenRight) << Qt::KeyboardModifiers(Qt::ShiftModifier) << int('0');
        QTest::newRow("*") << int(Qt::Key_Asterisk) << Qt::KeyboardModifiers(Qt::ShiftModifier) << int('8');
        QTest::newRow(";") << int(Qt::Key_Semicolon) << none << 0xBA;
        QTest::newRow("=") << int(Qt::Key_Equal) << none << 0xBB;
        QTest::newRow("+") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0xBB;
        QTest::newRow(",") << int(Qt::Key_Comma) << none << 0xBC;
        QTest::newRow("-") << int(Qt::Key_Minus) << none << 0xBD;
        QTest::newRow(".") << int(Qt::Key_Period) << none << 0xBE;
        QTest::newRow("?") << int(Qt::Key_Question) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0xBF;
        QTest::newRow("`") << int(Qt::Key_QuoteLeft) << none << 0xC0;
        QTest::newRow("[") << int(Qt::Key_BracketLeft) << none << 0xDB;
        QTest::newRow("|") << int(Qt::Key_Bar) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0xDC;
        QTest::newRow("]") << int(Qt::Key_BracketRight) << none << 0xDD;
        QTest::newRow("'") << int(Qt::Key_Apostrophe) << none << 0xDE;
        // Nothing to record.
        QTest::newRow("unknown") << int(Qt::Key_unknown) << none << 0;
        QTest::newRow("no key") << 0 << none << 0;
        // A letter outside the ASCII range gives 0, like an unknown key.
        QTest::newRow("a-umlaut") << int(Qt::Key_Adiaeresis) << none << 0;
    }

    void codes()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, code);
        // Runs once per row of `codes_data`, with the three values fetched from that row.
        QCOMPARE(VirtualKey::fromQt(key, modifiers), code);
    }

    // Only the letters themselves, keypad 1 (97, a), F1 (112, p) and F11 (122,
    // z) read as letters of the command word; no other key can complete it.
    void onlyExpectedKeysLookLikeTheWord()
    {
        // The hit list starts empty and grows in both loops, and only the sorted whole is compared
        // at the end.
        const QString word = QStringLiteral("zapl");
        QStringList hits;
        // Qt key values from 0x20 to 0xff equal their Latin-1 characters, so `QChar(key)` names
        // the key in the hit list.
        for (int key = 0x20; key <= 0xff; ++key) {
            const int plain = VirtualKey::fromQt(key, {});
            const int keypad = VirtualKey::fromQt(key, Qt::KeypadModifier);
            // A code is treated as a character and lower-cased before the lookup: Key_A gives 65,
            // `'A'`, then `'a'`, which is in the word.
            if (plain && word.contains(QChar(plain).toLower()))
                hits << QString(QChar(key));
            // The keypad result is counted only when it differs from the plain one, so no key is
            // listed twice. For example, key `'1'` gives 49 plainly, which is not in the word, but
            // 97 (`'a'`) on the keypad, which is.
            if (keypad != plain && keypad && word.contains(QChar(keypad).toLower()))
                hits << QStringLiteral("keypad ") + QChar(key);
        }
        // Qt's special keys run from `Key_Escape` (0x01000000) upward. F1 (0x01000030) gives 112
        // (`'p'`) and F11 (0x0100003a) gives 122 (`'z'`).
        for (int key = Qt::Key_Escape; key <= Qt::Key_F35; ++key) {
            const int code = VirtualKey::fromQt(key, {});
            if (code && word.contains(QChar(code).toLower()))
                hits << QStringLiteral("0x%1").arg(key, 0, 16);
        }
        // The sort is case-sensitive, so digits come before capitals and capitals before lower
        // case. That puts the hex names first and "keypad 1" last, matching the expected list.
        hits.sort();
        QCOMPARE(hits, (QStringList{QStringLiteral("0x1000030"), QStringLiteral("0x100003a"), QStringLiteral("A"),
                                    QStringLiteral("L"), QStringLiteral("P"), QStringLiteral("Z"),
                                    QStringLiteral("keypad 1")}));
    }
};

// Builds a `main` that runs every private slot without making any application object.
QTEST_APPLESS_MAIN(TestVirtualKey)
#include "tst_virtualkey.moc"
