// How often the note steps on by itself, as typed and stored, and which
// message comes next.
#include "schedule/Rotation.h"

#include <QtTest>

class TestRotation : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void nextIndex_data();
    void nextIndex();
};

// Each row gives the typed text, the seconds it should mean, the normal form it should be stored
// as, and the refusal text. Rows with -1 seconds expect parse to fail and leave only the reason
// filled.
void TestRotation::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds"); // -1: refused
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("reason");

    // Every amount outside 5 seconds to 24 hours gets this one text. That includes a bare 0, which
    // is refused, while the word off parses to 0 seconds.
    const QString range = QStringLiteral("the next message comes every 5 seconds to 24 hours, or 'off'");
    QTest::newRow("minutes") << "15m" << 900 << "15m" << QString();
    QTest::newRow("an hour") << "1h" << 3600 << "1h" << QString();
    QTest::newRow("a bare number is minutes") << "15" << 900 << "15m" << QString();
    QTest::newRow("seconds") << "30s" << 30 << "30s" << QString();
    QTest::newRow("shortest") << "5s" << 5 << "5s" << QString();
    // The normal form uses the largest unit that divides the seconds evenly. 86400 is exactly one
    // day, so 24h is stored as 1d. 90s stays in seconds because 90 is not a whole number of
    // minutes, while 120s becomes 2m.
    QTest::newRow("longest") << "24h" << 86400 << "1d" << QString();
    QTest::newRow("whole hours in minutes") << "60" << 3600 << "1h" << QString();
    QTest::newRow("seconds beyond a minute") << "90s" << 90 << "90s" << QString();
    QTest::newRow("whole minutes in seconds") << "120s" << 120 << "2m" << QString();
    // Surrounding blanks are dropped, case is ignored, and a spelled-out unit like MIN reads the
    // same as m.
    QTest::newRow("words, capitals, blanks") << "  15 MIN " << 900 << "15m" << QString();
    QTest::newRow("off") << "off" << 0 << "off" << QString();
    QTest::newRow("off in capitals") << " OFF " << 0 << "off" << QString();

    QTest::newRow("below 5 seconds") << "4s" << -1 << QString() << range;
    QTest::newRow("zero") << "0" << -1 << QString() << range;
    QTest::newRow("past a day") << "25h" << -1 << QString() << range;
    QTest::newRow("unknown unit") << "15x" << -1 << QString() << "unknown unit 'x': use s, m, h or d";
    QTest::newRow("negative") << "-5m" << -1 << QString() << "'-5m' is not a time span such as 20m, 2h or 30s";
    QTest::newRow("a word") << "often" << -1 << QString() << "'often' is not a time span such as 20m, 2h or 30s";
    QTest::newRow("empty") << "" << -1 << QString() << "a time span is missing, such as 20m, 2h or 30s";
}

void TestRotation::parse()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QFETCH(QString, normal);
    QFETCH(QString, reason);

    QString why;
    const auto interval = Rotation::parse(text, &why);
    if (seconds < 0) {
        QVERIFY(!interval);
        QCOMPARE(why, reason);
        return;
    }
    // On an unexpected refusal, the reason is printed as the failure message.
    QVERIFY2(interval, qPrintable(why));
    QCOMPARE(interval->seconds, seconds);
    QCOMPARE(interval->isOff(), seconds == 0);
    QCOMPARE(Rotation::normalForm(*interval), normal);
    // Parsing the normal form again must give an equal interval, so a stored value reads back
    // unchanged. This second call passes no reason pointer.
    const auto again = Rotation::parse(normal);
    QVERIFY(again);
    QVERIFY(*again == *interval);
}

// Indexes count from 1. An index of 0, a negative one, or one past the count restarts at 1, so 7
// with 3 messages gives 1. A count of zero gives 0 whatever the index.
void TestRotation::nextIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("next");

    QTest::newRow("first to second") << 1 << 3 << 2;
    QTest::newRow("to the last") << 2 << 3 << 3;
    QTest::newRow("last wraps to first") << 3 << 3 << 1;
    QTest::newRow("a single message stays") << 1 << 1 << 1;
    QTest::newRow("none shown yet") << 0 << 3 << 1;
    QTest::newRow("past the end after the list shrank") << 7 << 3 << 1;
    QTest::newRow("below the start") << -2 << 3 << 1;
    QTest::newRow("no messages") << 0 << 0 << 0;
    QTest::newRow("no messages, an old index") << 4 << 0 << 0;
}

void TestRotation::nextIndex()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, next);
    QCOMPARE(Rotation::nextIndex(index, count), next);
}

// The slots run without an application object being created.
QTEST_APPLESS_MAIN(TestRotation)
#include "tst_rotation.moc"
