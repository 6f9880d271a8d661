// The note's sizes as the command line, the bus and the keys name them, and
// as the settings file keeps them.
#include "TemporaryStore.h"
#include "settings/NoteSize.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QtTest>

class TestNoteSizeSteps : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        // Zero marks a text parse refuses, through value_or(0).
        QTest::addColumn<int>("percent"); // 0: not a size
        QTest::newRow("150") << "150" << 150;
        QTest::newRow("75") << "75" << 75;
        // A trailing percent sign is accepted, and surrounding spaces are trimmed.
        QTest::newRow("200%") << "200%" << 200;
        QTest::newRow("spaces") << " 125 " << 125;
        QTest::newRow("33") << "33" << 0;
        // Only the steps are accepted: 110 lies between them and 250 above the largest.
        QTest::newRow("between steps") << "110" << 0;
        QTest::newRow("above") << "250" << 0;
        QTest::newRow("negative") << "-100" << 0;
        // Only whole numbers parse.
        QTest::newRow("fraction") << "1.5" << 0;
        QTest::newRow("word") << "large" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, percent);
        QCOMPARE(NoteSize::parse(text).value_or(0), percent);
    }

    void stepsUpAndDownAreHeldAtTheEnds_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("larger");
        QTest::addColumn<int>("smaller");
        // 75 is the smallest step and 200 the largest; stepping past either end returns the same
        // size.
        QTest::newRow("75") << 75 << 100 << 75;
        QTest::newRow("100") << 100 << 125 << 75;
        QTest::newRow("175") << 175 << 200 << 150;
        QTest::newRow("200") << 200 << 200 << 175;
    }

    void stepsUpAndDownAreHeldAtTheEnds()
    {
        QFETCH(int, from);
        QFETCH(int, larger);
        QFETCH(int, smaller);
        QCOMPARE(NoteSize::larger(from), larger);
        QCOMPARE(NoteSize::smaller(from), smaller);
    }

    // Stored as text under [State]; anything else there reads as the natural size.
    void storedAsTextAndReadBack_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("percent");
        QTest::newRow("none") << QByteArray() << 100;
        QTest::newRow("175") << QByteArray("[State]\nSize=175\n") << 175;
        QTest::newRow("unknown size") << QByteArray("[State]\nSize=33\n") << 100;
        QTest::newRow("garbage") << QByteArray("[State]\nSize=big\n") << 100;
    }

    void storedAsTextAndReadBack()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, percent);
        // store.fileName() is the file that stored() reads and store() writes in this test.
        TemporaryStore store;
        // With an empty row no file is written, and stored() gives 100.
        if (!file.isEmpty()) {
            QFile f(store.fileName());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        // Unknown sizes and non-numbers under [State] read as 100.
        QCOMPARE(NoteSize::stored(), percent);
        // Storing overwrites whatever the file held, even garbage, and reading back gives 150.
        QVERIFY(NoteSize::store(150));
        QFile written(store.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        QVERIFY2(text.contains("[State]") && text.contains("Size=150"), text.constData());
        QCOMPARE(NoteSize::stored(), 150);
    }
};

QTEST_GUILESS_MAIN(TestNoteSizeSteps)
#include "tst_notesize.moc"
