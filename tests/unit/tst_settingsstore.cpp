#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The settings store as the note and the editor use it, checked against what
// actually lands in the user's file.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> config_;

    QString storePath() const { return config_->path() + QStringLiteral("/Notavo/Notavo.conf"); }

    // The file as a fresh reader sees it. QSettings keeps what it parsed per
    // file name for the whole process, so a copy under a new name is read
    // from the disk for real.
    std::unique_ptr<QSettings> readBack()
    {
        static int n = 0;
        const QString copy = config_->path() + QStringLiteral("/readback-%1.conf").arg(++n);
        if (!QFile::copy(storePath(), copy))
            return nullptr;
        auto settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
        return settings;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QStringList setAsideFiles() const
    {
        return QDir(config_->path() + QStringLiteral("/Notavo"))
            .entryList({QStringLiteral("Notavo.conf.corrupt-*")}, QDir::Files);
    }

private slots:
    void init()
    {
        // Each test has a user of its own; the store finds its file anew.
        config_ = std::make_unique<QTemporaryDir>();
        QVERIFY(config_->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
        SettingsStore::useFile(QString());
    }

    void cleanup()
    {
        // Nothing may be left to write into the next test's folder.
        SettingsStore::useFile(QString());
        config_.reset();
    }

    void getGivesTheDefaultAndCreatesNothing()
    {
        QCOMPARE(SettingsStore::Get(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("0")),
                 QStringLiteral("0"));
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("-1")),
                 QStringLiteral("-1"));
        QVERIFY(SettingsStore::sync());
        QVERIFY(!QFileInfo::exists(storePath()));
    }

    void fileLivesInTheUsersConfigFolder() { QCOMPARE(SettingsStore::fileName(), storePath()); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks around") << QStringLiteral("  padded \t ");
        QTest::newRow("ampersand") << QStringLiteral("Tom & Jerry");
        QTest::newRow("equals") << QStringLiteral("a = b == c");
        QTest::newRow("semicolon") << QStringLiteral("first; second ;third");
        QTest::newRow("hash") << QStringLiteral("# not a comment");
        QTest::newRow("quotes") << QStringLiteral("\"double\" and 'single' \"");
        QTest::newRow("commas") << QStringLiteral("a,b, c");
        QTest::newRow("backslashes") << QStringLiteral("C:\\temp\\ \\n not a newline\\");
        QTest::newRow("newlines") << QStringLiteral("line one\nline two\r\nline three\n");
        QTest::newRow("section-like") << QStringLiteral("[Messages]\nCount=5");
        QTest::newRow("variant-like") << QStringLiteral("@Invalid()");
        QTest::newRow("percent") << QStringLiteral("100% %41");
        QTest::newRow("non-ASCII") << QStringLiteral("Zo\u00EB na\u00EFef \u2014 \u65E5\u672C \U0001F642");
        QTest::newRow("control characters") << QString::fromUtf8("bell\a tab\t escape\x1b");
        QString big;
        big.reserve(1 << 20);
        while (big.size() < (1 << 20))
            big += QStringLiteral("Bericht met ruimte, = & ; # \" \u00EB\n");
        QTest::newRow("one megabyte") << big;
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("1"), text);
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("Bericht")), text);
        QVERIFY(SettingsStore::sync());

        const auto disk = readBack();
        QVERIFY(disk);
        QCOMPARE(disk->status(), QSettings::NoError);
        const QVariant stored = disk->value(QStringLiteral("Messages/1"));
        QCOMPARE(stored.typeId(), QMetaType::QString);
        QCOMPARE(stored.toString(), text);
    }

    void deleteReportsWhetherTheKeyWasStored()
    {
        const QString messages = QStringLiteral("Messages");
        QVERIFY(!SettingsStore::Delete(messages, QStringLiteral("Count")));

        SettingsStore::Save(messages, QStringLiteral("Count"), QStringLiteral("2"));
        SettingsStore::Save(messages, QStringLiteral("1"), QStringLiteral("first"));
        QVERIFY(SettingsStore::sync());
        QVERIFY(SettingsStore::Delete(messages, QStringLiteral("Count")));
        QVERIFY(!SettingsStore::Delete(messages, QStringLiteral("Count")));
        QCOMPARE(SettingsStore::Get(messages, QStringLiteral("Count"), QStringLiteral("-1")), QStringLiteral("-1"));
        QVERIFY(SettingsStore::sync());

        // Only that key went: the message text and the section stay.
        const auto disk = readBack();
        QVERIFY(disk);
        QVERIFY(!disk->contains(QStringLiteral("Messages/Count")));
        QCOMPARE(disk->value(QStringLiteral("Messages/1")).toString(), QStringLiteral("first"));
    }

    void fileHoldsStateAndNumberedMessages()
    {
        const QStringList texts{QStringLiteral("eerste"), QStringLiteral("tweede"), QStringLiteral("derde")};
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("2"));
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("0"));
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), QString::number(texts.size()));
        for (int k = 1; k <= texts.size(); ++k)
            SettingsStore::Save(QStringLiteral("Messages"), QString::number(k), texts.at(k - 1));
        QVERIFY(SettingsStore::sync());

        QStringList lines = QString::fromUtf8(contents(storePath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int state = lines.indexOf(QStringLiteral("[State]"));
        const int messages = lines.indexOf(QStringLiteral("[Messages]"));
        QVERIFY2(state >= 0 && messages >= 0, qPrintable(lines.join(QLatin1Char('|'))));
        const QStringList messageLines =
            messages < state ? lines.mid(messages + 1, state - messages - 1) : lines.mid(messages + 1);
        QStringList expected{QStringLiteral("1=eerste"), QStringLiteral("2=tweede"), QStringLiteral("3=derde"),
                             QStringLiteral("Count=3")};
        QStringList sorted = messageLines;
        sorted.sort();
        QCOMPARE(sorted, expected);
        QVERIFY(lines.contains(QStringLiteral("MessageIndex=2")));
        QVERIFY(lines.contains(QStringLiteral("Window=0")));
    }

    void syncFailsWhileTheFolderCannotBeWritten()
    {
        // A file where the Notavo folder belongs: even root cannot write there.
        const QString blocker = config_->path() + QStringLiteral("/Notavo");
        QVERIFY(writeFile(blocker, "not a folder"));

        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("1"));
        QVERIFY(!SettingsStore::sync());
        QCOMPARE(contents(blocker), QByteArray("not a folder"));
        QCOMPARE(SettingsStore::Get(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("0")),
                 QStringLiteral("1"));

        // Once the folder can be made, the next sync writes what was saved and says so.
        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir().mkpath(blocker));
        QVERIFY(SettingsStore::sync());
        const auto disk = readBack();
        QVERIFY(disk);
        QCOMPARE(disk->value(QStringLiteral("State/Window")).toString(), QStringLiteral("1"));
    }

    void unreadableFileIsSetAsideBeforeWriting_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QRandomGenerator random(20240611);
        QByteArray noise(4096, '\0');
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::newRow("binary noise") << noise;
        // No brackets and no line breaks: Qt parses this as one odd key, without an error.
        QByteArray flat = noise;
        flat.replace('[', 'x').replace(']', 'x').replace('\n', 'x').replace('\r', 'x');
        QTest::newRow("binary without structure") << flat;
        QTest::newRow("zero bytes in a value")
            << QByteArray("[State]\nWindow=1") + QByteArray(3, '\0') + QByteArray("junk\n");
        QTest::newRow("not UTF-8") << QByteArray("[Messages]\nCount=1\n1=caf\xe9\n");
        QTest::newRow("broken section header") << QByteArray("[State]\nWindow=2\n[Messages\nCount=1\n");
    }

    void unreadableFileIsSetAsideBeforeWriting()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeFile(storePath(), bytes));

        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("-1")),
                 QStringLiteral("-1"));
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("1"));
        QVERIFY(SettingsStore::sync());

        // The old file is kept byte for byte under a new name; the store starts afresh.
        const QStringList aside = setAsideFiles();
        QCOMPARE(aside.size(), 1);
        QCOMPARE(contents(config_->path() + QStringLiteral("/Notavo/") + aside.first()), bytes);
        const auto disk = readBack();
        QVERIFY(disk);
        QCOMPARE(disk->status(), QSettings::NoError);
        QCOMPARE(disk->allKeys(), QStringList{QStringLiteral("State/Window")});
        QCOMPARE(disk->value(QStringLiteral("State/Window")).toString(), QStringLiteral("1"));
    }

    void readableFileIsKept()
    {
        const QByteArray text("[Messages]\nCount=1\n1=caf\xc3\xa9 \xe2\x80\x94 ok\n\n[State]\nWindow=2\n");
        QVERIFY(writeFile(storePath(), text));
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("Bericht")),
                 QStringLiteral("caf\u00E9 \u2014 ok"));
        QCOMPARE(SettingsStore::Get(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("0")),
                 QStringLiteral("2"));
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("1"));
        QVERIFY(SettingsStore::sync());
        QVERIFY(setAsideFiles().isEmpty());
        const auto disk = readBack();
        QVERIFY(disk);
        QCOMPARE(disk->value(QStringLiteral("Messages/1")).toString(), QStringLiteral("caf\u00E9 \u2014 ok"));
        QCOMPARE(disk->value(QStringLiteral("State/MessageIndex")).toString(), QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
