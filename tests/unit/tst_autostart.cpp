/*
 * Checks the XDG autostart entry that modRegistry::RegisterAutostart writes and ClearAutostart
 * hides, reading it back with small parsers of the desktop entry format: entryKeys collects the
 * [Desktop Entry] keys, unescapeString undoes string escapes, and execArguments splits an Exec
 * value the way a launcher does. init points XDG_CONFIG_HOME at a fresh temporary folder before
 * each test and cleanup deletes it, so every test starts without an entry. The tests cover awkward
 * program paths, hand edits kept by clear, the config folder read again at each call, failures
 * that must leave every file as it was, and entries that are not the program's own.
 */
#include "fileio/AtomicFile.h"
#include "settings/modRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include <cerrno>
#include <sys/stat.h>

Q_DECLARE_METATYPE(AtomicFile::Step)

namespace {

// The keys of the [Desktop Entry] group, values as written (still escaped).
// Duplicate keys are kept so a test can see them.
QList<QPair<QString, QString>> entryKeys(const QByteArray &bytes)
{
    QList<QPair<QString, QString>> keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        // Any group header switches collection on or off, so keys under [Desktop Action other] are
        // not collected.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Comment lines and lines without an equals sign are skipped; a blank line has none.
        if (!inGroup || eq < 0 || line.startsWith(QLatin1Char('#')))
            continue;
        // Readers drop the blanks after the equals sign (hence the \s escape).
        QString value = line.mid(eq + 1);
        while (value.startsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char('\t')))
            value.remove(0, 1);
        // The key is trimmed, so "Hidden = false" yields key Hidden with value false.
        keys.append({line.left(eq).trimmed(), value});
    }
    return keys;
}

// All values of a key in file order: an empty list means the key is absent, two values mean a
// duplicate.
QStringList valuesOf(const QList<QPair<QString, QString>> &keys, const QString &key)
{
    QStringList values;
    for (const auto &kv : keys)
        if (kv.first == key)
            values.append(kv.second);
    return values;
}

// The escapes of a desktop entry string value: \s \n \t \r \\.
QString unescapeString(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash as the last character is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        // An unknown escape keeps both characters, so "\q" stays "\q".
        default:
            out += c;
            out += next;
        }
    }
    return out;
}

// An Exec value as a launcher reads it: string escapes first, then the
// arguments (double quotes, where \" \` \$ \\ stand for the character), then
// %% becomes %. Any other field code, an unquoted reserved character or an
// unfinished quote makes it invalid (nullopt).
std::optional<QStringList> execArguments(const QString &value)
{
    const QString text = unescapeString(value);
    // Characters that are invalid outside double quotes, the backslash and the single quote among
    // them.
    const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`");
    QStringList args;
    QString current;
    bool inArgument = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Runs of blanks separate arguments without making empty ones, because inArgument stays
        // false after the first blank.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArgument)
                args.append(current);
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            // Set before scanning the quoted text, so "" still yields an empty argument.
            inArgument = true;
            for (++i;; ++i) {
                if (i == text.size())
                    return std::nullopt;
                const QChar q = text.at(i);
                if (q == QLatin1Char('"'))
                    break;
                // Inside quotes these must carry a backslash.
                if (q == QLatin1Char('`') || q == QLatin1Char('$'))
                    return std::nullopt;
                if (q == QLatin1Char('\\')) {
                    if (i + 1 == text.size() || !QStringLiteral("\"`$\\").contains(text.at(i + 1)))
                        return std::nullopt;
                    current += text.at(++i);
                } else {
                    current += q;
                }
            }
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            inArgument = true;
            current += c;
        }
    }
    if (inArgument)
        args.append(current);

    // Field codes are expanded after splitting: "100%%" becomes "100%", while "%f" or a lone
    // trailing % makes the value invalid.
    for (QString &arg : args) {
        QString expanded;
        for (int i = 0; i < arg.size(); ++i) {
            if (arg.at(i) != QLatin1Char('%')) {
                expanded += arg.at(i);
                continue;
            }
            if (i + 1 == arg.size() || arg.at(i + 1) != QLatin1Char('%'))
                return std::nullopt;
            expanded += QLatin1Char('%');
            ++i;
        }
        arg = expanded;
    }
    return args;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first; their result is not checked, but a failed open below is.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file and folder below root, with the files' contents.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders are recorded as "<dir>", so an added empty folder changes the snapshot just as a
        // changed file does.
        files.insert(path, it.fileInfo().isDir() ? QByteArray("<dir>") : contents(path));
    }
    return files;
}

} // namespace

// Starting at logon on Linux: the per-user XDG autostart entry, read back the
// way a desktop session reads it.
class TestAutostart : public QObject
{
    Q_OBJECT

private:
    // Owned per test: created in init and reset in cleanup, which removes the folder.
    std::unique_ptr<QTemporaryDir> config_;

    // The entry's expected place under the current temporary config folder; tests that change
    // XDG_CONFIG_HOME check other places themselves.
    QString entryPath() const { return config_->path() + QStringLiteral("/autostart/Notavo.desktop"); }

private slots:
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        QVERIFY(config_->isValid());
        // Points the code under test at the temporary folder instead of the user's real config.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
    }

    void cleanup() { config_.reset(); }

    // Program paths with characters that desktop entries must escape or quote: quotes,
    // backslashes, dollar signs, percent signs, control characters and non-ASCII text.
    void registerWritesAnEntryThatStartsTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << QStringLiteral("/opt/notavo/notavo");
        QTest::newRow("spaces") << QStringLiteral("/home/user/My Programs/Notavo note/notavo");
        QTest::newRow("double quotes") << QStringLiteral("/tmp/say \"hi\"/notavo");
        QTest::newRow("single quote") << QStringLiteral("/home/o'neil/notavo");
        QTest::newRow("backslash") << QStringLiteral("/tmp/back\\slash\\\\/notavo");
        QTest::newRow("dollar") << QStringLiteral("/tmp/$HOME/${PATH}/notavo");
        QTest::newRow("backquote") << QStringLiteral("/tmp/`id`/notavo");
        QTest::newRow("percent") << QStringLiteral("/tmp/100%/%f %%u/notavo");
        QTest::newRow("shell characters") << QStringLiteral("/tmp/a&b;c|d>e<f*g?h#i(j)k~/notavo");
        QTest::newRow("non-ASCII") << QStringLiteral("/home/zo\u00EB/\u65E5\u672C \U0001F642/notavo");
        QTest::newRow("tab and newline") << QStringLiteral("/tmp/tab\there/new\nline/notavo");
        QTest::newRow("folder ends in a space") << QStringLiteral("/tmp/trailing /notavo");
        QTest::newRow("folder starts with a space") << QStringLiteral("/tmp/ leading/notavo");
        QTest::newRow("escape-like text") << QStringLiteral("/tmp/\\s\\n\\t/notavo");
    }

    void registerWritesAnEntryThatStartsTheProgram()
    {
        QFETCH(QString, program);
        modRegistry::RegisterAutostart(program.toStdString());

        const QByteArray bytes = contents(entryPath());
        QVERIFY2(!bytes.isEmpty(), "no autostart entry written");
        const auto keys = entryKeys(bytes);
        // Each fixed key must appear exactly once with its value, and a freshly registered entry
        // must have no Hidden key.
        QCOMPARE(valuesOf(keys, QStringLiteral("Type")), QStringList{QStringLiteral("Application")});
        QCOMPARE(valuesOf(keys, QStringLiteral("Name")), QStringList{QStringLiteral("Notavo")});
        QCOMPARE(valuesOf(keys, QStringLiteral("Icon")), QStringList{QStringLiteral("notavo")});
        QCOMPARE(valuesOf(keys, QStringLiteral("X-GNOME-Autostart-enabled")), QStringList{QStringLiteral("true")});
        QVERIFY(valuesOf(keys, QStringLiteral("Hidden")).isEmpty());

        const QStringList exec = valuesOf(keys, QStringLiteral("Exec"));
        QCOMPARE(exec.size(), 1);
        // Exec must parse back to the exact path as its only argument, so "/opt/My Notes/notavo"
        // comes back as one argument, not two.
        const auto args = execArguments(exec.first());
        QVERIFY2(args.has_value(), qPrintable(exec.first()));
        QCOMPARE(*args, QStringList{program});

        const QStringList path = valuesOf(keys, QStringLiteral("Path"));
        QCOMPARE(path.size(), 1);
        // Path is the program's folder: for "/tmp/trailing /notavo" it is "/tmp/trailing ",
        // trailing blank included.
        QCOMPARE(unescapeString(path.first()), program.left(program.lastIndexOf(QLatin1Char('/'))));

        // A session skips the entry once the program it names is gone.
        const QStringList tryExec = valuesOf(keys, QStringLiteral("TryExec"));
        QCOMPARE(tryExec.size(), 1);
        QCOMPARE(unescapeString(tryExec.first()), program);
    }

    // The desktop's own checker agrees (desktop-file-utils; skipped without it).
    void entryPassesTheDesktopFileValidator()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        // One path that mixes quotes, a dollar, a backquote, a percent sign, a backslash and
        // non-ASCII text in a single value.
        modRegistry::RegisterAutostart("/tmp/a \"b\" $c `d` 100% \\e/zo\u00EB/notavo");
        QProcess check;
        check.start(validator, {entryPath()});
        // Waits up to 20 seconds; on failure the validator's output becomes the message.
        QVERIFY(check.waitForFinished(20000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        // The hidden entry must still validate.
        modRegistry::ClearAutostart();
        check.start(validator, {entryPath()});
        QVERIFY(check.waitForFinished(20000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    }

    void clearHidesTheEntryAndTheNextStartShowsItAgain()
    {
        const QString program = QStringLiteral("/opt/My Notes/notavo");
        modRegistry::RegisterAutostart(program.toStdString());
        // The registered entry's Exec, compared again after clearing.
        const QString execBefore = valuesOf(entryKeys(contents(entryPath())), QStringLiteral("Exec")).value(0);

        modRegistry::ClearAutostart();
        // A second clear must leave the entry as the first one left it.
        modRegistry::ClearAutostart();
        auto keys = entryKeys(contents(entryPath()));
        QCOMPARE(valuesOf(keys, QStringLiteral("Hidden")), QStringList{QStringLiteral("true")});
        // Hiding keeps the one Exec line unchanged.
        QCOMPARE(valuesOf(keys, QStringLiteral("Exec")), QStringList{execBefore});

        modRegistry::RegisterAutostart(program.toStdString());
        keys = entryKeys(contents(entryPath()));
        // Registering again removes Hidden and writes an Exec for the program.
        QVERIFY(valuesOf(keys, QStringLiteral("Hidden")).isEmpty());
        QCOMPARE(execArguments(valuesOf(keys, QStringLiteral("Exec")).value(0)).value_or(QStringList()),
                 QStringList{program});
    }

    void clearKeepsWhatElseTheEntryHolds()
    {
        // A hand-written entry with a comment above the group, a spaced Hidden key, an unknown key
        // and a second group with its own Hidden.
        QVERIFY(writeFile(entryPath(), "# edited by hand\n"
                                       "[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=Notavo\n"
                                       "Exec=\"/opt/notavo/notavo\"\n"
                                       "Hidden = false\n"
                                       "X-Custom=kept\n"
                                       "\n"
                                       "[Desktop Action other]\n"
                                       "Name=Other\n"
                                       "Hidden=false\n"));
        modRegistry::ClearAutostart();
        const QByteArray bytes = contents(entryPath());
        const auto keys = entryKeys(bytes);
        // Exactly one Hidden value in the main group, now true, so the old line was replaced
        // rather than duplicated; keys the program never writes stay.
        QCOMPARE(valuesOf(keys, QStringLiteral("Hidden")), QStringList{QStringLiteral("true")});
        QCOMPARE(valuesOf(keys, QStringLiteral("X-Custom")), QStringList{QStringLiteral("kept")});
        QCOMPARE(valuesOf(keys, QStringLiteral("Exec")), QStringList{QStringLiteral("\"/opt/notavo/notavo\"")});
        QVERIFY(bytes.startsWith("# edited by hand\n"));
        // The leading comment and the trailing action group are kept byte for byte.
        QVERIFY(bytes.endsWith("[Desktop Action other]\nName=Other\nHidden=false\n"));
    }

    void clearWithoutAnEntryCreatesNothing()
    {
        modRegistry::ClearAutostart();
        // Not even the autostart folder may be created.
        QVERIFY(snapshot(config_->path()).isEmpty());
    }

    void followsTheConfigFolderAtEveryCall()
    {
        modRegistry::RegisterAutostart("/opt/notavo/notavo");
        const QByteArray first = contents(entryPath());
        QTemporaryDir other;
        // Switches to a second, empty folder; clearing there finds no entry, so the first entry
        // must stay as it was.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
        modRegistry::ClearAutostart();
        QCOMPARE(contents(entryPath()), first);
        modRegistry::RegisterAutostart("/opt/notavo/notavo");
        QVERIFY(QFileInfo::exists(other.path() + QStringLiteral("/autostart/Notavo.desktop")));
    }

    void withoutConfigHomeUsesDotConfig_data()
    {
        QTest::addColumn<QByteArray>("configHome");
        QTest::newRow("unset") << QByteArray();
        QTest::newRow("relative") << QByteArray("relative/config");
    }

    void withoutConfigHomeUsesDotConfig()
    {
        QFETCH(QByteArray, configHome);
        // HOME is restored right after the call, so a failing check below cannot leave it changed;
        // the next init sets XDG_CONFIG_HOME again.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(config_->path()));
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
        // With XDG_CONFIG_HOME unset or relative, the entry must go under $HOME/.config.
        modRegistry::RegisterAutostart("/opt/notavo/notavo");
        qputenv("HOME", oldHome);
        QVERIFY(QFileInfo::exists(config_->path() + QStringLiteral("/.config/autostart/Notavo.desktop")));
    }

    void failuresChangeNothing_data()
    {
        QTest::addColumn<QString>("blocked");
        // Files where folders belong: even root cannot write through them.
        QTest::newRow("autostart is a file") << QStringLiteral("autostart");
        // An empty name stands for making the config home itself a file.
        QTest::newRow("config home is a file") << QString();
        QTest::newRow("entry is a folder") << QStringLiteral("autostart/Notavo.desktop");
    }

    void failuresChangeNothing()
    {
        QFETCH(QString, blocked);
        // The target is home-file for the empty row, otherwise the blocked path inside the config
        // folder.
        const QString target = blocked.isEmpty() ? config_->path() + QStringLiteral("/home-file")
                                                 : config_->path() + QLatin1Char('/') + blocked;
        // Only the entry row gets a folder; the others get a plain file.
        if (blocked.endsWith(QStringLiteral(".desktop")))
            QVERIFY(QDir().mkpath(target));
        else
            QVERIFY(writeFile(target, "in the way"));
        // For the empty row, XDG_CONFIG_HOME then names that file.
        if (blocked.isEmpty())
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(target));

        // Both calls together must leave every file and folder under the temporary config folder
        // exactly as it was.
        const auto before = snapshot(config_->path());
        modRegistry::RegisterAutostart("/opt/notavo/notavo");
        modRegistry::ClearAutostart();
        QCOMPARE(snapshot(config_->path()), before);
    }

    void whatIsNotOurEntryIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symlink to the user's notes") << QStringLiteral("symlink");
        QTest::newRow("someone else's entry") << QStringLiteral("foreign");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
    }

    void whatIsNotOurEntryIsLeftAlone()
    {
        QFETCH(QString, kind);
        // A user file the entry symlink can point at; its text must survive both calls.
        const QString notes = config_->path() + QStringLiteral("/notes.txt");
        const QByteArray notesText = "boodschappen: melk, brood\n";
        QVERIFY(writeFile(notes, notesText));
        QVERIFY(QDir().mkpath(config_->path() + QStringLiteral("/autostart")));
        // An entry that names another program and its Exec.
        const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Other program\nExec=other\n";
        if (kind == QLatin1String("symlink"))
            QVERIFY(QFile::link(notes, entryPath()));
        else if (kind == QLatin1String("foreign"))
            QVERIFY(writeFile(entryPath(), foreign));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(entryPath()).constData(), 0600), 0);

        // Register, then clear, both on an entry path that is not the program's own file.
        modRegistry::RegisterAutostart("/opt/notavo/notavo");
        modRegistry::ClearAutostart();

        QCOMPARE(contents(notes), notesText);
        const QFileInfo entry(entryPath());
        // The link must still point at the notes and the foreign entry must be unchanged; the FIFO
        // is only checked through QFileInfo, since opening a FIFO for reading blocks until a
        // writer appears.
        if (kind == QLatin1String("symlink"))
            QCOMPARE(entry.symLinkTarget(), notes);
        else if (kind == QLatin1String("foreign"))
            QCOMPARE(contents(entryPath()), foreign);
        else
            QVERIFY(!entry.isFile() && entry.exists());
    }

    void failedRewriteKeepsTheOldEntry_data()
    {
        QTest::addColumn<AtomicFile::Step>("step");
        QTest::addColumn<int>("error");
        QTest::newRow("disk full while writing") << AtomicFile::Step::Write << ENOSPC;
        QTest::newRow("I/O error on sync") << AtomicFile::Step::Sync << EIO;
        QTest::newRow("rename refused") << AtomicFile::Step::Rename << EIO;
    }

    void failedRewriteKeepsTheOldEntry()
    {
        QFETCH(AtomicFile::Step, step);
        QFETCH(int, error);
        modRegistry::RegisterAutostart("/opt/notavo/notavo");
        const QByteArray before = contents(entryPath());
        QVERIFY(!before.isEmpty());

        // The fault is armed for both the clear and a register from another folder; each must fail
        // without touching the entry.
        AtomicFile::setFaultHook([&](AtomicFile::Step at) { return at == step ? error : 0; });
        modRegistry::ClearAutostart();
        modRegistry::RegisterAutostart("/opt/notavo/other place/notavo");
        AtomicFile::setFaultHook({});

        QCOMPARE(contents(entryPath()), before);
        // Only the entry is in the autostart folder, so the failed writes left no temporary file.
        QCOMPARE(QDir(config_->path() + QStringLiteral("/autostart")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Notavo.desktop")});
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
