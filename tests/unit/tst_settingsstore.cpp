/*
 * Tests SettingsStore against the file it actually writes. Each test points XDG_CONFIG_HOME at a
 * fresh temporary folder and has the store look up its file again. Tests call Save, Get, Delete,
 * isStored or transact, then sync to write. The result is checked as raw bytes with contents() or
 * through readBack(), a QSettings reading a copy. The cases cover texts that are hard in INI,
 * unreadable files set aside only after allowSettingAside, hand-written files kept as typed, files
 * changed on disk, the .bak backup, write failures injected through AtomicFile's fault hook,
 * special files, and a relative XDG_CONFIG_HOME.
 */
#include "fileio/AtomicFile.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <cerrno>
#include <sys/stat.h>
#include <utime.h>

// The settings store as the note and the editor use it, checked against what
// actually lands in the user's file.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    // Owns the current test's temporary folder. init replaces it and cleanup resets it, which
    // deletes the folder with everything the store wrote there.
    std::unique_ptr<QTemporaryDir> config_;

    // The path the store is expected to use under the test's config home.
    // fileLivesInTheUsersConfigFolder checks that the store agrees.
    QString storePath() const { return config_->path() + QStringLiteral("/Notavo/Notavo.conf"); }

    // The file as a fresh reader sees it. QSettings keeps what it parsed per
    // file name for the whole process, so a copy under a new name is read
    // from the disk for real.
    std::unique_ptr<QSettings> readBack()
    {
        // Because n is static, each call copies to a new name (readback-1.conf, readback-2.conf,
        // ...) for the whole run. QFile::copy does not overwrite, so it fails if the target
        // exists. A missing store file also makes readBack return nullptr, which tests catch with
        // QVERIFY(disk).
        static int n = 0;
        const QString copy = config_->path() + QStringLiteral("/readback-%1.conf").arg(++n);
        if (!QFile::copy(storePath(), copy))
            return nullptr;
        auto settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
        return settings;
    }

    // Gives an empty array both for a missing file and for an empty one. Comparisons against
    // expected bytes cannot tell these apart.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Parent folders are made first, so a test can place the store's file before the store has
    // created its folder. Returns true only when every byte was written; a folder that cannot be
    // made shows up as a failed open.
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Lists the copies the store renamed aside. The pattern matches any suffix after corrupt-, so
    // the test need not know the exact name.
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
        // The variable is set before useFile is called, so every path the store works out from
        // here on lies inside this test's folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
        SettingsStore::useFile(QString());
    }

    void cleanup()
    {
        // Nothing may be left to write into the next test's folder.
        SettingsStore::useFile(QString());
        // The folder is removed only after the store has been told to look up its file again.
        config_.reset();
    }

    // With nothing saved, Get returns whatever default it is given. A sync with nothing to write
    // still reports success without creating the file.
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

    // Each text is aimed at INI syntax or its limits: blanks at the ends, =, ;, #, quotes, commas,
    // backslashes, real line breaks, a section header, the @ that QSettings uses for variants,
    // percent signs, non-ASCII including a character beyond 16 bits, control characters, a leading
    // U+FEFF, and about a megabyte.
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
        QTest::newRow("begins with U+FEFF") << QStringLiteral("\uFEFFzero width at the start");
        QString big;
        big.reserve(1 << 20);
        // Appends until the text holds at least 1 << 20 = 1048576 characters. The reserve above
        // keeps the string from regrowing on every append.
        while (big.size() < (1 << 20))
            big += QStringLiteral("Bericht met ruimte, = & ; # \" \u00EB\n");
        QTest::newRow("one megabyte") << big;
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("1"), text);
        // Before any sync, Get already returns the text just saved. The file is checked only after
        // the sync.
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("Bericht")), text);
        QVERIFY(SettingsStore::sync());

        const auto disk = readBack();
        QVERIFY(disk);
        QCOMPARE(disk->status(), QSettings::NoError);
        const QVariant stored = disk->value(QStringLiteral("Messages/1"));
        // The value must come back as a QString, not as a list or a decoded variant. Otherwise
        // texts like "a,b, c" or "@Invalid()" would read back differently.
        QCOMPARE(stored.typeId(), QMetaType::QString);
        QCOMPARE(stored.toString(), text);
    }

    void deleteReportsWhetherTheKeyWasStored()
    {
        const QString messages = QStringLiteral("Messages");
        // Before anything is saved, the key counts as not stored, so Delete returns false.
        QVERIFY(!SettingsStore::Delete(messages, QStringLiteral("Count")));

        SettingsStore::Save(messages, QStringLiteral("Count"), QStringLiteral("2"));
        SettingsStore::Save(messages, QStringLiteral("1"), QStringLiteral("first"));
        QVERIFY(SettingsStore::sync());
        QVERIFY(SettingsStore::Delete(messages, QStringLiteral("Count")));
        // A second Delete of the same key, before any sync, already sees it as gone.
        QVERIFY(!SettingsStore::Delete(messages, QStringLiteral("Count")));
        QCOMPARE(SettingsStore::Get(messages, QStringLiteral("Count"), QStringLiteral("-1")), QStringLiteral("-1"));
        QVERIFY(SettingsStore::sync());

        // Only that key went: the message text and the section stay.
        const auto disk = readBack();
        QVERIFY(disk);
        QVERIFY(!disk->contains(QStringLiteral("Messages/Count")));
        QCOMPARE(disk->value(QStringLiteral("Messages/1")).toString(), QStringLiteral("first"));
    }

    // A key is stored whatever its text, the texts Get would give as its
    // default included; saves and deletes count before they are written.
    void isStoredTellsAStoredKeyFromAnAbsentOne_data()
    {
        // The stored column is the answer isStored must give both before and after the sync.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("saved"); // "<none>": nothing saved after reading
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("stored");

        const QByteArray none;
        const QByteArray empty("[Messages]\nCount=\n");
        const QByteArray zero("[Messages]\nCount=0\n");
        const QByteArray other("[Messages]\n1=een\n");
        const QString nothing = QStringLiteral("<none>");
        QTest::newRow("no file") << none << nothing << false << false;
        QTest::newRow("other key") << other << nothing << false << false;
        QTest::newRow("empty text") << empty << nothing << false << true;
        QTest::newRow("zero") << zero << nothing << false << true;
        QTest::newRow("saved, not written") << none << QStringLiteral("1") << false << true;
        QTest::newRow("saved empty, not written") << none << QString() << false << true;
        QTest::newRow("deleted, not written") << zero << nothing << true << false;
        QTest::newRow("saved, then deleted") << none << QStringLiteral("3") << true << false;
    }

    void isStoredTellsAStoredKeyFromAnAbsentOne()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, saved);
        QFETCH(bool, deleted);
        QFETCH(bool, stored);

        // An empty file column means no file is placed, so the store starts with none on disk.
        if (!file.isEmpty())
            QVERIFY(writeFile(storePath(), file));
        const QString messages = QStringLiteral("Messages");
        const QString count = QStringLiteral("Count");
        // A null QString cannot mean "nothing saved" here, because the row "saved empty, not
        // written" saves exactly that.
        if (saved != QLatin1String("<none>"))
            SettingsStore::Save(messages, count, saved);
        if (deleted)
            QVERIFY(SettingsStore::Delete(messages, count));
        QCOMPARE(SettingsStore::isStored(messages, count), stored);
        // Written, it answers the same.
        QVERIFY(SettingsStore::sync());
        // Making the store look up its file again after the sync means the second answer comes
        // from what was written rather than from the saves still held in memory.
        SettingsStore::useFile(QString());
        QCOMPARE(SettingsStore::isStored(messages, count), stored);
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

        // Blank lines are dropped, so the checks below see only section headers and key lines.
        QStringList lines = QString::fromUtf8(contents(storePath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int state = lines.indexOf(QStringLiteral("[State]"));
        const int messages = lines.indexOf(QStringLiteral("[Messages]"));
        QVERIFY2(state >= 0 && messages >= 0, qPrintable(lines.join(QLatin1Char('|'))));
        // The Messages lines run up to [State] when State follows, or else to the end of the file.
        // They are sorted because the order of keys inside the section is not checked.
        const QStringList messageLines =
            messages < state ? lines.mid(messages + 1, state - messages - 1) : lines.mid(messages + 1);
        // Count=3 is listed last because sorting is by character code, and digits sort before C.
        QStringList expected{QStringLiteral("1=eerste"), QStringLiteral("2=tweede"), QStringLiteral("3=derde"),
                             QStringLiteral("Count=3")};
        QStringList sorted = messageLines;
        sorted.sort();
        QCOMPARE(sorted, expected);
        QVERIFY(lines.contains(QStringLiteral("MessageIndex=2")));
        QVERIFY(lines.contains(QStringLiteral("Window=0")));
    }

    // While the store cannot make its folder, sync reports failure, writes nothing, and keeps the
    // saved value for Get. The next sync after the obstacle is gone writes the pending save
    // without it being saved again.
    void syncFailsWhileTheFolderCannotBeWritten()
    {
        // A file where the Notavo folder belongs: even root cannot write there.
        const QString blocker = config_->path() + QStringLiteral("/Notavo");
        QVERIFY(writeFile(blocker, "not a folder"));

        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("1"));
        QVERIFY(!SettingsStore::sync());
        // The file in the folder's place must not be replaced or changed by the failed sync.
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
        // A fixed seed gives the same 4096 bytes on every run, so a failing row can be repeated.
        QRandomGenerator random(20240611);
        QByteArray noise(4096, '\0');
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::newRow("binary noise") << noise;
        // No brackets and no line breaks: Qt parses this as one odd key, without an error.
        QByteArray flat = noise;
        flat.replace('[', 'x').replace(']', 'x').replace('\n', 'x').replace('\r', 'x');
        QTest::newRow("binary without structure") << flat;
        // Three zero bytes follow Window=1 inside the same value line.
        QTest::newRow("zero bytes in a value")
            << QByteArray("[State]\nWindow=1") + QByteArray(3, '\0') + QByteArray("junk\n");
        QTest::newRow("broken section header") << QByteArray("[State]\nWindow=2\n[Messages\nCount=1\n");
        // Decoded by Qt as an object, not text: a list of four billion entries.
        QTest::newRow("serialized object")
            << QByteArray("[Messages]\nCount=@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)\n1=a\n");
        // 5 << 20 is 5242880 bytes of x in one value. This row expects even a syntactically plain
        // file of that size to be set aside.
        QTest::newRow("5 MB") << QByteArray("[Messages]\nCount=1\n1=") + QByteArray(5 << 20, 'x') + "\n";
    }

    void unreadableFileIsSetAsideBeforeWriting()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeFile(storePath(), bytes));
        // As the note does when it starts.
        SettingsStore::allowSettingAside();

        // The default comes back because nothing from the unreadable file is used, even where it
        // held Messages/Count.
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("-1")),
                 QStringLiteral("-1"));
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("1"));
        QVERIFY(SettingsStore::sync());

        // The old file is kept byte for byte under a new name; the store starts
        // afresh, and says once where the old file went.
        const QStringList aside = setAsideFiles();
        QCOMPARE(aside.size(), 1);
        const QString notice = SettingsStore::takeNotice();
        QVERIFY2(notice.contains(config_->path() + QStringLiteral("/Notavo/") + aside.first()), qPrintable(notice));
        QCOMPARE(SettingsStore::takeNotice(), QString());
        QCOMPARE(contents(config_->path() + QStringLiteral("/Notavo/") + aside.first()), bytes);
        const auto disk = readBack();
        QVERIFY(disk);
        QCOMPARE(disk->status(), QSettings::NoError);
        // The new file holds only the one key saved after the file was set aside, so nothing from
        // the old bytes was carried over.
        QCOMPARE(disk->allKeys(), QStringList{QStringLiteral("State/Window")});
        QCOMPARE(disk->value(QStringLiteral("State/Window")).toString(), QStringLiteral("1"));
    }

    // Commands and later readings never rename the user's file: they say why
    // the store cannot be used and write nothing.
    void unreadableFileIsLeftAloneUnlessTheNoteStarts_data() { unreadableFileIsSetAsideBeforeWriting_data(); }

    void unreadableFileIsLeftAloneUnlessTheNoteStarts()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeFile(storePath(), bytes));

        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("-1")),
                 QStringLiteral("-1"));
        // The reason the store gives for being unusable names the file's path.
        QVERIFY2(SettingsStore::problem().contains(storePath()), qPrintable(SettingsStore::problem()));
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("1"));
        QVERIFY(!SettingsStore::sync());
        // A transaction against an unusable file reports Outcome::Unusable.
        QCOMPARE(SettingsStore::transact([](SettingsStore::Edit &) { return true; }), SettingsStore::Outcome::Unusable);
        // Nothing is renamed, the user's bytes are unchanged, and no notice waits to be taken.
        QVERIFY(setAsideFiles().isEmpty());
        QCOMPARE(contents(storePath()), bytes);
        QCOMPARE(SettingsStore::takeNotice(), QString());
    }

    void readableFileIsKept()
    {
        // The value is written as the UTF-8 bytes of the text compared below, with a blank line
        // between the sections.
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

    // Each row is one hand-typed value line and the text Get must give for key 1. A value
    // QSettings cannot read, such as @Invalid(), gives the default Bericht passed below.
    void handWrittenFileReadsAsTyped_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        // Wraps one line in a Messages section, after Count=1.
        const auto messages = [](const QByteArray &line) { return "[Messages]\nCount=1\n" + line + "\n"; };
        QTest::newRow("unquoted comma") << messages("1=eerste, met komma") << QStringLiteral("eerste, met komma");
        QTest::newRow("semicolon") << messages("1=boter; kaas") << QStringLiteral("boter; kaas");
        QTest::newRow("quoted as Qt writes") << messages("1=\"a, b; c\"") << QStringLiteral("a, b; c");
        QTest::newRow("quoted blanks") << messages("1=\"  padded  \"") << QStringLiteral("  padded  ");
        QTest::newRow("quotes inside") << messages("1=He said \"hi\" twice") << QStringLiteral("He said \"hi\" twice");
        // In the file the line reads 1=\"quoted\", and the escaped quotes come back as plain quote
        // characters.
        QTest::newRow("escaped quotes") << messages("1=\\\"quoted\\\"") << QStringLiteral("\"quoted\"");
        QTest::newRow("backslashes as Qt writes") << messages("1=C:\\\\temp\\\\new") << QStringLiteral("C:\\temp\\new");
        QTest::newRow("escapes") << messages("1=one\\ntwo\\tthree") << QStringLiteral("one\ntwo\tthree");
        // Each \x escape is one UTF-16 code unit. The last two together make the single character
        // after the space in the expected text.
        QTest::newRow("hex escapes") << messages("1=\\x65e5\\x672c \\xd83d\\xde42")
                                     << QStringLiteral("\u65E5\u672C \U0001F642");
        // Octal 101 is 65, the code of A, so \101B reads as AB.
        QTest::newRow("octal escape") << messages("1=\\101B") << QStringLiteral("AB");
        QTest::newRow("other backslash kept") << messages("1=50\\% off") << QStringLiteral("50\\% off");
        QTest::newRow("doubled at") << messages("1=@@home") << QStringLiteral("@home");
        QTest::newRow("invalid value") << messages("1=@Invalid()") << QStringLiteral("Bericht");
        // These bytes are not valid UTF-8, yet the row expects them read as Latin-1 rather than
        // refused or set aside.
        QTest::newRow("Latin-1 bytes") << messages("1=Caf\xe9 cr\xe8me") << QStringLiteral("Caf\u00E9 cr\u00E8me");
        QTest::newRow("UTF-8") << messages("1=Caf\xc3\xa9") << QStringLiteral("Caf\u00E9");
        QTest::newRow("CR LF") << QByteArray("[Messages]\r\nCount=1\r\n1=een, twee\r\n") << QStringLiteral("een, twee");
        QTest::newRow("BOM") << QByteArray("\xef\xbb\xbf[Messages]\nCount=1\n1=met bom\n") << QStringLiteral("met bom");
        // Blanks around the key and around the value are trimmed.
        QTest::newRow("blanks around") << messages("1 =   padded \t") << QStringLiteral("padded");
        QTest::newRow("comments and stray words")
            << QByteArray("; mine\n# also mine\n[Messages]\nstray words\n1=x\n") << QStringLiteral("x");
        // A trailing backslash on the last line does not lose the lines before it.
        QTest::newRow("last line runs on") << QByteArray("[Messages]\n1=een\nX=runs on\\") << QStringLiteral("een");
        QTest::newRow("backslash at the end of the file")
            << QByteArray("[Messages]\nCount=1\n1=tail\\") << QStringLiteral("tail");
        QTest::newRow("later line wins") << messages("1=old\n1=new") << QStringLiteral("new");
    }

    void handWrittenFileReadsAsTyped()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QVERIFY(writeFile(storePath(), file));
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("Bericht")),
                 expected);

        // A write of other keys leaves the hand-written lines as they were.
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("1"));
        QVERIFY(SettingsStore::sync());
        const QByteArray after = contents(storePath());
        // The file must still begin with the original bytes exactly, so the store added the new
        // key without rewriting the hand-typed lines in QSettings' own form.
        QVERIFY2(after.startsWith(file), after.constData());
        QVERIFY(setAsideFiles().isEmpty());

        // Saving the text as read (the editor's OK) reads back the same, here and in QSettings.
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("1"), expected + QStringLiteral(" 2"));
        QVERIFY(SettingsStore::sync());
        // Looking up the file again makes the two Gets below read what the sync wrote, not what
        // was kept from the saves.
        SettingsStore::useFile(QString());
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("1"), QString()),
                 expected + QStringLiteral(" 2"));
        QCOMPARE(SettingsStore::Get(QStringLiteral("State"), QStringLiteral("MessageIndex"), QString()),
                 QStringLiteral("1"));
        const auto disk = readBack();
        QVERIFY(disk);
        QCOMPARE(disk->value(QStringLiteral("Messages/1")).toString(), expected + QStringLiteral(" 2"));
    }

    void fileChangedOnDiskIsReadBeforeWriting()
    {
        // The store reads this file first, so it holds twee before the hand edit.
        QVERIFY(writeFile(storePath(), "[Messages]\nCount=3\n1=een\n2=twee\n3=drie\n\n[State]\nMessageIndex=1\n"));
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("2"), QString()),
                 QStringLiteral("twee"));
        // The user edits the file by hand: same size, same modification time.
        const QByteArray edited("[Messages]\nCount=3\n1=een\n2=TWEE\n3=drie\n\n[State]\nMessageIndex=1\n");
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(storePath()).constData(), &before), 0);
        QVERIFY(writeFile(storePath(), edited + "X-Mine=by hand\n"));
        QVERIFY(writeFile(storePath(), edited));
        const utimbuf times{before.st_atime, before.st_mtime};
        QCOMPARE(::utime(QFile::encodeName(storePath()).constData(), &times), 0);

        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("3"));
        QVERIFY(SettingsStore::sync());
        // The written bytes keep the hand edit and the layout; only MessageIndex changed.
        QCOMPARE(contents(storePath()),
                 QByteArray("[Messages]\nCount=3\n1=een\n2=TWEE\n3=drie\n\n[State]\nMessageIndex=3\n"));
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("2"), QString()),
                 QStringLiteral("TWEE"));

        // A key added by hand survives a write of the list.
        QVERIFY(writeFile(storePath(), contents(storePath()) + "X-Mine=by hand\n"));
        // Here refresh is called between the hand edit and the saves. The first half relied on
        // sync alone.
        SettingsStore::refresh();
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("4"));
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("4"), QStringLiteral("vier"));
        QVERIFY(SettingsStore::sync());
        const auto disk = readBack();
        QVERIFY(disk);
        QCOMPARE(disk->value(QStringLiteral("State/X-Mine")).toString(), QStringLiteral("by hand"));
        QCOMPARE(disk->value(QStringLiteral("Messages/4")).toString(), QStringLiteral("vier"));
        QCOMPARE(disk->value(QStringLiteral("Messages/2")).toString(), QStringLiteral("TWEE"));
    }

    // A .bak copy holds the file as it stood before the last save that changed Messages. Saves
    // that touch only State leave that copy alone.
    void saveOfTheListKeepsTheFileItReplaces()
    {
        const QString bak = storePath() + QStringLiteral(".bak");
        const QByteArray first("[Messages]\nCount=1\n1=een\n");
        QVERIFY(writeFile(storePath(), first));
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("verkeerd"));
        QVERIFY(SettingsStore::sync());
        // The backup is the hand-written file exactly as it was before the first list save.
        QCOMPARE(contents(bak), first);
        const QByteArray second = contents(storePath());

        // The message on show and the window state change after every OK: the list stays in the backup.
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("1"));
        QVERIFY(SettingsStore::sync());
        QCOMPARE(contents(bak), first);

        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("1"), QStringLiteral("goed"));
        QVERIFY(SettingsStore::sync());
        // After the next list save, the backup starts with the Messages part of the file it
        // replaced, everything before [State]. The State part is not compared.
        QVERIFY(contents(bak).startsWith(second.left(second.indexOf("[State]"))));
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("1"), QString()),
                 QStringLiteral("goed"));
    }

    // Each row names the AtomicFile step to fail and the errno to report there.
    void failedWriteKeepsTheFileAndTriesAgain_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
        QTest::newRow("disk full") << int(AtomicFile::Step::Write) << ENOSPC;
        QTest::newRow("I/O error on sync") << int(AtomicFile::Step::Sync) << EIO;
    }

    void failedWriteKeepsTheFileAndTriesAgain()
    {
        QFETCH(int, step);
        QFETCH(int, error);
        const QByteArray old("[Messages]\nCount=2\n1=een\n2=twee\n");
        QVERIFY(writeFile(storePath(), old));
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("1"), QString()), QStringLiteral("een"));
        // The hook returns the row's error at the chosen step and 0 at every other step. It is
        // cleared before the retry so that the second sync can succeed.
        AtomicFile::setFaultHook([&](AtomicFile::Step at) { return int(at) == step ? error : 0; });
        SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("1"));
        QVERIFY(!SettingsStore::sync());
        AtomicFile::setFaultHook({});
        QCOMPARE(contents(storePath()), old);
        // No temporary file left behind; the writers' lock file stays.
        QCOMPARE(QDir(config_->path() + QStringLiteral("/Notavo")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("Notavo.conf"), QStringLiteral("Notavo.conf.writer")}));

        // No new Save comes before this sync: the Count of 1 saved before the failure is still
        // pending and gets written now.
        QVERIFY(SettingsStore::sync());
        const auto disk = readBack();
        QVERIFY(disk);
        QCOMPARE(disk->value(QStringLiteral("Messages/Count")).toString(), QStringLiteral("1"));
    }

    void specialFileIsNeitherReadNorWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("symlink to /dev/zero") << QStringLiteral("zero");
    }

    // A FIFO, a folder, or a link to an endless device stands where the file belongs. Each must be
    // reported through the notice and problem(), and left as it was.
    void specialFileIsNeitherReadNorWritten()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(config_->path() + QStringLiteral("/Notavo")));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(storePath()).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(storePath()));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), storePath()));

        // Reading never blocks (a hang ends the test at its time limit). The
        // note, starting, tells; every reader knows why.
        SettingsStore::allowSettingAside();
        QCOMPARE(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("-1")),
                 QStringLiteral("-1"));
        QVERIFY(SettingsStore::takeNotice().contains(storePath()));
        QVERIFY(SettingsStore::problem().contains(storePath()));
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("1"));
        QVERIFY(!SettingsStore::sync());

        const QFileInfo after(storePath());
        // Only the special entry itself is in the folder: nothing set aside, no temporary file and
        // no lock file.
        QCOMPARE(QDir(config_->path() + QStringLiteral("/Notavo"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Notavo.conf")});
        // For the link, the check is that it still points at /dev/zero rather than that it exists
        // as a file.
        if (kind == QLatin1String("zero"))
            QCOMPARE(after.symLinkTarget(), QStringLiteral("/dev/zero"));
        else
            QVERIFY(after.exists() && !after.isFile());
    }

    // A relative XDG_CONFIG_HOME is passed over for HOME/.config. HOME is restored right after the
    // lookup. XDG_CONFIG_HOME is left changed because init sets it again for the next test.
    void relativeConfigHomeIsIgnored()
    {
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(config_->path()));
        qputenv("XDG_CONFIG_HOME", "relative/config");
        const QString name = SettingsStore::fileName();
        qputenv("HOME", home);
        QCOMPARE(name, config_->path() + QStringLiteral("/.config/Notavo/Notavo.conf"));
    }
};

// Runs with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
