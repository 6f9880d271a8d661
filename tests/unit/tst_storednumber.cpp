/*
 * Table-driven test of StoredNumber::toInt32 and toInt16. Each row gives a text and the expected
 * result for both widths, where an empty optional means the text is refused. The rows cover the
 * forms that are accepted (a sign, leading zeros, surrounding blanks), the exact limits of both
 * widths, overflow, and malformed text.
 */
#include "settings/StoredNumber.h"

#include <QtTest>

#include <optional>

// Needed so that QTest columns and QFETCH can carry std::optional values.
Q_DECLARE_METATYPE(std::optional<qint32>)
Q_DECLARE_METATYPE(std::optional<qint16>)

// What the note makes of numbers in the store: a whole decimal number in range,
// or nothing (the caller's default then applies).
class TestStoredNumber : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint32>>("int32");
        QTest::addColumn<std::optional<qint16>>("int16");
        const std::optional<qint32> none32;
        const std::optional<qint16> none16;

        QTest::newRow("plain") << "42" << std::optional<qint32>(42) << std::optional<qint16>(42);
        QTest::newRow("zero") << "0" << std::optional<qint32>(0) << std::optional<qint16>(0);
        QTest::newRow("minus one") << "-1" << std::optional<qint32>(-1) << std::optional<qint16>(-1);
        QTest::newRow("plus sign") << "+7" << std::optional<qint32>(7) << std::optional<qint16>(7);
        QTest::newRow("minus zero") << "-0" << std::optional<qint32>(0) << std::optional<qint16>(0);
        QTest::newRow("leading zeros") << "0000000000000000012" << std::optional<qint32>(12)
                                       << std::optional<qint16>(12);
        QTest::newRow("blanks around") << "  3 \t\n" << std::optional<qint32>(3) << std::optional<qint16>(3);

        // The int16 limits: 32768 and -32769 still fit 32 bits, so only the int16 result is empty.
        QTest::newRow("int16 highest") << "32767" << std::optional<qint32>(32767) << std::optional<qint16>(32767);
        QTest::newRow("int16 lowest") << "-32768" << std::optional<qint32>(-32768) << std::optional<qint16>(-32768);
        QTest::newRow("int16 overflow") << "32768" << std::optional<qint32>(32768) << none16;
        QTest::newRow("int16 underflow") << "-32769" << std::optional<qint32>(-32769) << none16;
        QTest::newRow("int32 highest") << "2147483647" << std::optional<qint32>(2147483647) << none16;
        // Written as -2147483647 - 1 so the expression stays an int; the literal 2147483648 does
        // not fit an int.
        QTest::newRow("int32 lowest") << "-2147483648" << std::optional<qint32>(-2147483647 - 1) << none16;
        QTest::newRow("int32 overflow") << "2147483648" << none32 << none16;
        QTest::newRow("int32 underflow") << "-2147483649" << none32 << none16;
        // 2^64 is 18446744073709551616, so this text would wrap to 1 if digits were accumulated in
        // 64 bits; it must be refused.
        QTest::newRow("wraps to a small number in 64 bits") << "18446744073709551617" << none32 << none16;
        QTest::newRow("many digits") << QString(400, QLatin1Char('9')) << none32 << none16;

        QTest::newRow("empty") << "" << none32 << none16;
        QTest::newRow("blank") << "   " << none32 << none16;
        QTest::newRow("sign only") << "-" << none32 << none16;
        QTest::newRow("two signs") << "--1" << none32 << none16;
        QTest::newRow("space after sign") << "- 1" << none32 << none16;
        QTest::newRow("space inside") << "1 2" << none32 << none16;
        QTest::newRow("trailing junk") << "12abc" << none32 << none16;
        QTest::newRow("leading junk") << "x12" << none32 << none16;
        QTest::newRow("decimal point") << "1.5" << none32 << none16;
        QTest::newRow("exponent") << "1e3" << none32 << none16;
        QTest::newRow("hexadecimal") << "0x10" << none32 << none16;
        // Only ASCII digits count: digits from other scripts and fullwidth digits are refused.
        QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << none32 << none16;
        QTest::newRow("fullwidth digits") << QStringLiteral("\uFF11\uFF12") << none32 << none16;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint32>, int32);
        QFETCH(std::optional<qint16>, int16);
        // Both widths parse the same text, so each row checks the two limits side by side.
        QCOMPARE(StoredNumber::toInt32(text), int32);
        QCOMPARE(StoredNumber::toInt16(text), int16);
    }
};

QTEST_GUILESS_MAIN(TestStoredNumber)
#include "tst_storednumber.moc"
