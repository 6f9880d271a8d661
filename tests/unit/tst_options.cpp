// The note's command line and platform choice. NOTAVO_PROGRAM (the built
// notavo executable) and the link to notavo_app come from packaging/tests.
#include "app/ArgumentText.h"
#include "app/StartOptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A private home, configuration, state and runtime folder for one run of
// the program, and an environment with no display of any kind.
struct Sandbox
{
    // Each QTemporaryDir makes a fresh, empty folder and removes it with its contents when the
    // Sandbox is destroyed, so every run starts with clean folders and leaves nothing behind in
    // the test machine's real ones.
    QTemporaryDir home;
    QTemporaryDir config;
    QTemporaryDir state;
    QTemporaryDir runtime; // created 0700, as the runtime folder must be

    // Starts from the test's own environment so PATH and the like still work, then takes away
    // every way to reach a display and points HOME and the XDG folders into the sandbox, so
    // anything the program writes lands where leftovers() looks.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With these gone and no -platform argument, the program has no display to reach, so only
        // a run that ends before starting the GUI can pass the tests that use this environment.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        // insert replaces any value inherited from the test's environment, so the real home folder
        // is never reached.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        return env;
    }

    // Everything the run left behind in the user's folders.
    QStringList leftovers() const
    {
        // An empty result means the run created no file or folder in any of the four places; each
        // entry is a full path, which makes a failing comparison show exactly what was made.
        QStringList found;
        // All four folders are searched, since settings, lock files and autostart entries each go
        // under a different one.
        for (const QTemporaryDir *dir : {&home, &config, &state, &runtime}) {
            // Hidden is needed so a dotfile counts as a leftover, and NoDotAndDotDot keeps the '.'
            // and '..' entries of every folder out of the list.
            QDirIterator it(dir->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
        }
        return found;
    }
};

} // namespace

// QtTest runs each private slot as a test, feeding the ones with a _data twin once per row of its
// table, and calls init() before and cleanup() after each test function.
class tst_Options : public QObject
{
    Q_OBJECT

private slots:
    // init() and cleanup() save and restore the platform variables of this process, since
    // platformChoice sets them directly and later tests share the same environment.
    void init();
    void cleanup();

    void printsAndLeaves_data();
    void printsAndLeaves();
    void qtOptionsReachQt();
    void decision_data();
    void decision();
    void commands_data();
    void commands();
    void reminderCommands_data();
    void reminderCommands();
    void helpNamesEveryCommand();
    void argumentText_data();
    void argumentText();
    void platformChoice_data();
    void platformChoice();

private:
    // One entry per name in PlatformVariables; a null value records that the variable was unset,
    // which cleanup() treats differently from a set value.
    std::vector<std::pair<QByteArray, QByteArray>> m_savedEnvironment;
};

// The three variables platformChoice sets in this process; the QProcess runs do not depend on
// them, because Sandbox strips them from the child's environment.
static const char *const PlatformVariables[] = {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

void tst_Options::init()
{
    // Cleared first so the list holds only the values seen before the current test, not entries
    // from earlier tests.
    m_savedEnvironment.clear();
    // The ternary stores a default-constructed, null QByteArray for an unset variable, so
    // cleanup() can tell it apart from a value that is set.
    for (const char *name : PlatformVariables)
        m_savedEnvironment.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
}

void tst_Options::cleanup()
{
    // Unsets what was unset and puts back every saved value, so a platform that one platformChoice
    // row left behind cannot reach the next row.
    for (const auto &[name, value] : m_savedEnvironment) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

// Rows whose runs must finish on their own, before any window or file is made; out and err are
// expected prefixes, and an empty one means that stream must stay completely empty.
void tst_Options::printsAndLeaves_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // what stdout begins with
    QTest::addColumn<QString>("err"); // what stderr begins with

    // Only the first line of the help is checked, so the test does not depend on the rest of its
    // text.
    const QString help = QStringLiteral("Usage: notavo [options]\n");
    // NOTAVO_VERSION is joined to the literals around it at compile time, so it must be a string
    // literal.
    const QString version = QStringLiteral("notavo " NOTAVO_VERSION "\n");
    // For example, unknown("-x") gives "notavo: unknown option '-x'\nUsage: notavo ", the message
    // followed by the start of the usage text.
    const auto unknown = [](const char *option) {
        return QStringLiteral("notavo: unknown option '%1'\nUsage: notavo ").arg(QLatin1String(option));
    };

    // Help and version leave with code 0 and write to stdout only; every refused command line in
    // this table leaves with code 2 and writes to stderr only.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << help << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
    // An unknown option prints nothing to stdout.
    QTest::newRow("--bogus") << QStringList{"--bogus"} << 2 << QString() << unknown("--bogus");
    QTest::newRow("-x") << QStringList{"-x"} << 2 << QString() << unknown("-x");
    // Qt's options and their values are passed over, never taken for ours.
    QTest::newRow("-platform xcb --help") << QStringList{"-platform", "xcb", "--help"} << 0 << help << QString();
    // ":99" is the value of -display, so only -v is left for the program's own parser.
    QTest::newRow("-display :99 -v") << QStringList{"-display", ":99", "-v"} << 0 << version << QString();
    QTest::newRow("-style fusion --bogus")
        << QStringList{"-style", "fusion", "--bogus"} << 2 << QString() << unknown("--bogus");
    // A wrong command line is reported even when it also asks for help.
    QTest::newRow("--help --bogus") << QStringList{"--help", "--bogus"} << 2 << QString() << unknown("--bogus");
    // Commands: wrong ones are refused before anything is asked or touched.
    QTest::newRow("--add without text") << QStringList{"--add"} << 2 << QString()
                                        << QStringLiteral("notavo: option '--add' needs a value\nUsage: ");
    // Both commands are named in the order they were given.
    QTest::newRow("two commands") << QStringList{"--list", "--show"} << 2 << QString()
                                  << QStringLiteral("notavo: give one command at a time, not '--list' and '--show'\n");
    QTest::newRow("--yes alone") << QStringList{"--yes"} << 2 << QString()
                                 << QStringLiteral("notavo: --yes goes with --import and --restore\n");
    // --yes is allowed here, so the only thing refused is the value that is not a number.
    QTest::newRow("--restore abc") << QStringList{"--restore", "abc", "--yes"} << 2 << QString()
                                   << QStringLiteral("notavo: option '--restore' needs the number of an earlier "
                                                     "list, 1 for the newest\nUsage: ");
    // Refused even though --import with a file name alone would be accepted.
    QTest::newRow("--import - asks nobody")
        << QStringList{"--import", "-"} << 2 << QString()
        << QStringLiteral("notavo: --import - reads the list from standard input and cannot ask: add --yes\n");
    // Nothing kept yet: nothing to print, and no folder made for it.
    QTest::newRow("--backups") << QStringList{"--backups"} << 0 << QString() << QString();
}

void tst_Options::printsAndLeaves()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // A new Sandbox for each row, so a file one row leaves behind cannot affect the next.
    Sandbox sandbox;
    QProcess program;
    program.setProcessEnvironment(sandbox.environment());
    // NOTAVO_PROGRAM is the path of the built program, supplied when the test is compiled.
    program.start(QStringLiteral(NOTAVO_PROGRAM), arguments);
    // The program is given 10 seconds; one that hangs is killed and reaped before QVERIFY2 reports
    // it, because a failing QVERIFY2 returns from this function at once and would leave the
    // process running.
    const bool finished = program.waitForFinished(10000);
    if (!finished) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(finished, "the program kept running");
    // Read after the process has ended, when all of its output is already buffered.
    const QString stdoutText = QString::fromUtf8(program.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(program.readAllStandardError());

    // Checked before the exit code: a crash is not a normal exit, and its exit code means nothing.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // An empty expectation is compared exactly, so a stray line on the other stream fails the row;
    // otherwise the prefix is checked and the full text shown on failure.
    if (out.isEmpty())
        QCOMPARE(stdoutText, QString());
    else
        QVERIFY2(stdoutText.startsWith(out), qPrintable(stdoutText));
    if (err.isEmpty())
        QCOMPARE(stderrText, QString());
    else
        QVERIFY2(stderrText.startsWith(err), qPrintable(stderrText));
    // No settings, no autostart entry, no instance lock.
    QCOMPARE(sandbox.leftovers(), QStringList());
}

// The same environment with a platform that needs no display: the note
// starts, takes its lock and registers its autostart entry, so the runs above
// would have left files behind had they gone that far.
void tst_Options::qtOptionsReachQt()
{
    // Unlike the runs above, this one is meant to start the GUI, so the folders it writes prove
    // that -platform offscreen was handed to Qt and not refused by the program's own parser.
    Sandbox sandbox;
    QProcess program;
    program.setProcessEnvironment(sandbox.environment());
    program.start(QStringLiteral(NOTAVO_PROGRAM), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    // The program does not leave on its own here, so the guard kills and reaps it whenever the
    // function returns, including when a QTRY or QVERIFY macro fails and returns early.
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });
    // Without this check, a program that could not start would only show up after the full
    // 10-second wait.
    QVERIFY(program.waitForStarted());
    // QTRY_VERIFY_WITH_TIMEOUT polls the condition while processing events, for up to 10000 ms,
    // since the program writes its lock file some time after it starts.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox.config.path() + QStringLiteral("/Notavo/Notavo.conf.instance")),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox.config.path() + QStringLiteral("/autostart/Notavo.desktop")), 10000);
    // Still running after both files appear: offscreen let the GUI start without a display.
    QCOMPARE(program.state(), QProcess::Running);
}

// Calls StartOptions::parse in this process; badOption is the argument the Decision names when the
// action is Usage, and empty otherwise.
void tst_Options::decision_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartOptions::Action>("action");
    QTest::addColumn<QString>("badOption");

    using A = StartOptions::Action;
    // No arguments, Qt options and plain words all lead to Run; plain words and anything after
    // "--" are left alone by the parser.
    QTest::newRow("nothing") << QStringList{} << A::Run << QString();
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << A::Run << QString();
    // Qt's options are taken with two dashes as well as with one.
    QTest::newRow("--platform offscreen") << QStringList{"--platform", "offscreen"} << A::Run << QString();
    // A Qt option may carry its value after '=' instead of in the next argument.
    QTest::newRow("-style=fusion") << QStringList{"-style=fusion"} << A::Run << QString();
    QTest::newRow("-reverse") << QStringList{"-reverse"} << A::Run << QString();
    QTest::newRow("-session id") << QStringList{"-session", "id"} << A::Run << QString();
    QTest::newRow("a word") << QStringList{"word"} << A::Run << QString();
    QTest::newRow("after --") << QStringList{"--", "--bogus"} << A::Run << QString();
    // When both are given, Help is chosen over version.
    QTest::newRow("--version --help") << QStringList{"--version", "--help"} << A::Help << QString();
    // -reverse takes no value, so with "=1" it is no longer recognised as Qt's option and is
    // reported as it was typed.
    QTest::newRow("-reverse=1") << QStringList{"-reverse=1"} << A::Usage << QStringLiteral("-reverse=1");
    // Only the whole name counts: a longer word that begins with a Qt option's name is unknown.
    QTest::newRow("--platformx") << QStringList{"--platformx", "a"} << A::Usage << QStringLiteral("--platformx");
    // Short options are not combined: "-hv" is one unknown option, not -h and -v.
    QTest::newRow("-hv") << QStringList{"-hv"} << A::Usage << QStringLiteral("-hv");
}

void tst_Options::decision()
{
    QFETCH(QStringList, arguments);
    QFETCH(StartOptions::Action, action);
    QFETCH(QString, badOption);

    // argv[0] is the program name, as a real command line has it, so argc counts it too; the bytes
    // stay in storage while parse reads them.
    std::vector<QByteArray> storage{QByteArray("notavo")};
    // decision encodes in the local 8-bit encoding, where parseList below uses UTF-8; every row
    // here is ASCII, so both give the same bytes.
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // The pointers are taken only once storage is complete, so no push_back can move the arrays
    // they point into.
    std::vector<const char *> argv;
    for (const QByteArray &bytes : storage)
        argv.push_back(bytes.constData());

    const StartOptions::Decision decision = StartOptions::parse(int(argv.size()), argv.data());
    // The enums are compared as ints, so a failure prints plain numbers.
    QCOMPARE(int(decision.action), int(action));
    QCOMPARE(QString::fromStdString(decision.badOption), badOption);
}

namespace {

// Builds an argc/argv pair from the list, with "notavo" as argv[0], and parses it; the UTF-8 bytes
// stay alive until parse returns, which is all the returned Decision is checked against.
StartOptions::Decision parseList(const QStringList &arguments)
{
    std::vector<QByteArray> storage{QByteArray("notavo")};
    for (const QString &argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &bytes : storage)
        argv.push_back(bytes.constData());
    return StartOptions::parse(int(argv.size()), argv.data());
}

} // namespace

// problem is the first line of a usage error without the "notavo: " prefix; value and yes are what
// a taken command carries, and C::None with empty value and no yes is what every refusal leaves.
void tst_Options::commands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartOptions::Action>("action");
    QTest::addColumn<StartOptions::Command>("command");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("problem"); // the first line of a usage error

    using A = StartOptions::Action;
    using C = StartOptions::Command;
    const QString none;
    QTest::newRow("--show") << QStringList{"--show"} << A::Command << C::Show << none << false << none;
    QTest::newRow("--hide") << QStringList{"--hide"} << A::Command << C::Hide << none << false << none;
    // Qt options before and after a command are skipped over, and the command is still found.
    QTest::newRow("--toggle among Qt options")
        << QStringList{"-platform", "xcb", "--toggle", "-reverse"} << A::Command << C::Toggle << none << false << none;
    QTest::newRow("--next") << QStringList{"--next"} << A::Command << C::Next << none << false << none;
    QTest::newRow("--previous") << QStringList{"--previous"} << A::Command << C::Previous << none << false << none;
    QTest::newRow("--list") << QStringList{"--list"} << A::Command << C::List << none << false << none;
    // The text is kept as given, with its leading space and comma, and no trimming or splitting.
    QTest::newRow("--add text") << QStringList{"--add", " buy milk, bread"} << A::Command << C::Add
                                << QStringLiteral(" buy milk, bread") << false << none;
    // The word after --add is the message even when it looks like an option.
    QTest::newRow("--add -x") << QStringList{"--add", "--show"} << A::Command << C::Add << QStringLiteral("--show")
                              << false << none;
    // Only the first '=' separates the option from its value, so the value keeps its own '='.
    QTest::newRow("--add=a=b") << QStringList{"--add=a=b"} << A::Command << C::Add << QStringLiteral("a=b") << false
                               << none;
    // Non-ASCII text goes through parseList as UTF-8 and must come back unchanged.
    QTest::newRow("--add non-ASCII") << QStringList{"--add", "caf\u00e9 \u2615"} << A::Command << C::Add
                                     << QStringLiteral("caf\u00e9 \u2615") << false << none;
    QTest::newRow("--export FILE") << QStringList{"--export", "out.txt"} << A::Command << C::Export
                                   << QStringLiteral("out.txt") << false << none;
    QTest::newRow("--import FILE") << QStringList{"--import", "in.txt"} << A::Command << C::Import
                                   << QStringLiteral("in.txt") << false << none;
    QTest::newRow("--yes --import=FILE") << QStringList{"--yes", "--import=in.txt"} << A::Command << C::Import
                                         << QStringLiteral("in.txt") << true << none;
    // "-" is taken as a value here; it stands for standard output or input only in the messages
    // and checks elsewhere.
    QTest::newRow("--export -") << QStringList{"--export", "-"} << A::Command << C::Export << QStringLiteral("-")
                                << false << none;
    QTest::newRow("--import - --yes") << QStringList{"--import", "-", "--yes"} << A::Command << C::Import
                                      << QStringLiteral("-") << true << none;
    QTest::newRow("--backups") << QStringList{"--backups"} << A::Command << C::Backups << none << false << none;
    QTest::newRow("--restore N") << QStringList{"--restore", "2"} << A::Command << C::Restore << QStringLiteral("2")
                                 << false << none;
    // --yes may come before the command it goes with, and the "=" form works for --restore too.
    QTest::newRow("--yes --restore=N") << QStringList{"--yes", "--restore=12"} << A::Command << C::Restore
                                       << QStringLiteral("12") << true << none;
    // A number beyond every list is still a number: the lists answer for it.
    QTest::newRow("--restore 007") << QStringList{"--restore", "007"} << A::Command << C::Restore
                                   << QStringLiteral("007") << false << none;
    // --size accepts only the six percentages listed in the message below, in either the "=" form
    // or as the next argument.
    QTest::newRow("--size 150") << QStringList{"--size", "150"} << A::Command << C::Size << QStringLiteral("150")
                                << false << none;
    QTest::newRow("--size=75") << QStringList{"--size=75"} << A::Command << C::Size << QStringLiteral("75") << false
                               << none;
    // A number outside the list and a word that is no number get the same message, with the bad
    // value quoted.
    QTest::newRow("--size 33") << QStringList{"--size", "33"} << A::Usage << C::None << none << false
                               << QStringLiteral(
                                      "option '--size' takes 75, 100, 125, 150, 175 or 200 (percent), not '33'");
    QTest::newRow("--size abc") << QStringList{"--size", "abc"} << A::Usage << C::None << none << false
                                << QStringLiteral(
                                       "option '--size' takes 75, 100, 125, 150, 175 or 200 (percent), not 'abc'");
    QTest::newRow("--size at the end") << QStringList{"--size"} << A::Usage << C::None << none << false
                                       << QStringLiteral("option '--size' needs a value");
    // --help is taken even after a complete, valid command, and the command is then dropped.
    QTest::newRow("--help wins") << QStringList{"--add", "x", "--help"} << A::Help << C::None << none << false << none;
    // After "--", a command word is left unparsed, like any other word.
    QTest::newRow("after --") << QStringList{"--", "--show"} << A::Run << C::None << none << false << none;

    QTest::newRow("--add at the end") << QStringList{"--add"} << A::Usage << C::None << none << false
                                      << QStringLiteral("option '--add' needs a value");
    QTest::newRow("--export at the end") << QStringList{"--export"} << A::Usage << C::None << none << false
                                         << QStringLiteral("option '--export' needs a value");
    // "--import=" has a value that is empty, which gets a different message from a missing value.
    QTest::newRow("--import=") << QStringList{"--import="} << A::Usage << C::None << none << false
                               << QStringLiteral("option '--import' needs a file name");
    // The first two commands are named, in the order given.
    QTest::newRow("two commands") << QStringList{"--next", "--add", "x"} << A::Usage << C::None << none << false
                                  << QStringLiteral("give one command at a time, not '--next' and '--add'");
    // Giving the same command twice counts as two commands.
    QTest::newRow("same command twice") << QStringList{"--show", "--show"} << A::Usage << C::None << none << false
                                        << QStringLiteral("give one command at a time, not '--show' and '--show'");
    // --yes is refused with every command except --import and --restore, even when that command is
    // valid.
    QTest::newRow("--yes with --add") << QStringList{"--add", "x", "--yes"} << A::Usage << C::None << none << false
                                      << QStringLiteral("--yes goes with --import and --restore");
    QTest::newRow("--yes with --backups") << QStringList{"--backups", "--yes"} << A::Usage << C::None << none << false
                                          << QStringLiteral("--yes goes with --import and --restore");
    QTest::newRow("--import - without --yes")
        << QStringList{"--import", "-"} << A::Usage << C::None << none << false
        << QStringLiteral("--import - reads the list from standard input and cannot ask: add --yes");
    const QString listNumber =
        QStringLiteral("option '--restore' needs the number of an earlier list, 1 for the newest");
    // Zero in any form, signs, decimals, spaces, trailing letters and an empty value are all
    // refused, while "007" above is taken, so leading zeros alone are not a problem.
    for (const char *bad : {"abc", "0", "000", "-1", "+1", "1.5", " 1", "1x", ""})
        QTest::addRow("--restore '%s'", bad)
            << QStringList{"--restore", QString::fromLatin1(bad)} << A::Usage << C::None << none << false << listNumber;
    QTest::newRow("--restore at the end") << QStringList{"--restore"} << A::Usage << C::None << none << false
                                          << QStringLiteral("option '--restore' needs a value");
    // Options that take no value are refused in the "=" form and reported whole, as an unknown
    // option.
    QTest::newRow("--backups=1") << QStringList{"--backups=1"} << A::Usage << C::None << none << false
                                 << QStringLiteral("unknown option '--backups=1'");
    QTest::newRow("one dash") << QStringList{"-show"} << A::Usage << C::None << none << false
                              << QStringLiteral("unknown option '-show'");
    QTest::newRow("--list=x") << QStringList{"--list=x"} << A::Usage << C::None << none << false
                              << QStringLiteral("unknown option '--list=x'");
    // --yes also takes no value, even next to a command it goes with.
    QTest::newRow("--yes=1") << QStringList{"--import", "f", "--yes=1"} << A::Usage << C::None << none << false
                             << QStringLiteral("unknown option '--yes=1'");
}

void tst_Options::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(StartOptions::Action, action);
    QFETCH(StartOptions::Command, command);
    QFETCH(QString, value);
    QFETCH(bool, yes);
    QFETCH(QString, problem);

    // For every refusal the table expects C::None, an empty value and yes false, so a refusal must
    // not keep what it parsed before the error.
    const StartOptions::Decision d = parseList(arguments);
    QCOMPARE(int(d.action), int(action));
    QCOMPARE(int(d.command), int(command));
    QCOMPARE(QString::fromStdString(d.value), value);
    QCOMPARE(d.yes, yes);
    QCOMPARE(QString::fromStdString(d.problem), problem);
    // For a usage error, also checks that usageText puts "notavo: " and the problem on the first
    // line, as printed before the usage lines.
    if (action == StartOptions::Action::Usage) {
        const QString text = QString::fromStdString(StartOptions::usageText(d.problem));
        QVERIFY2(text.startsWith(QStringLiteral("notavo: ") + problem + QLatin1Char('\n')), qPrintable(text));
    }
}

// Rows for the reminder and rotation commands; rule is the reminder rule taken from --at or from
// the second value of --remind.
void tst_Options::reminderCommands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartOptions::Command>("command");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("rule");
    // The action is not in the table: reminderCommands() derives it from whether problem is empty.
    QTest::addColumn<QString>("problem"); // empty: taken

    using C = StartOptions::Command;
    const QString none;
    // --at's rule is kept as given, spaces included, and goes with --add's text.
    QTest::newRow("--add --at") << QStringList{"--add", "tea", "--at", "in 20m"} << C::Add << QStringLiteral("tea")
                                << QStringLiteral("in 20m") << none;
    // --at may come before --add, and the rule keeps its capital letters and commas.
    QTest::newRow("--at first") << QStringList{"--at=Weekly Mon,Thu 9:00", "--add", "x"} << C::Add
                                << QStringLiteral("x") << QStringLiteral("Weekly Mon,Thu 9:00") << none;
    // --remind takes two values: the message number first, then the rule.
    QTest::newRow("--remind N RULE") << QStringList{"--remind", "3", "daily 09:00"} << C::Remind << QStringLiteral("3")
                                     << QStringLiteral("daily 09:00") << none;
    // "off" is accepted as the rule of --remind, unlike with --at below.
    QTest::newRow("--remind N off") << QStringList{"--remind", "1", "off"} << C::Remind << QStringLiteral("1")
                                    << QStringLiteral("off") << none;
    QTest::newRow("--reminders") << QStringList{"--reminders"} << C::Reminders << none << none << none;
    QTest::newRow("--rotate 15m") << QStringList{"--rotate", "15m"} << C::Rotate << QStringLiteral("15m") << none
                                  << none;
    // --rotate keeps its value as given, in either form, including "off".
    QTest::newRow("--rotate off") << QStringList{"--rotate=off"} << C::Rotate << QStringLiteral("off") << none << none;

    // The rule is checked while parsing, and the message quotes the whole rule and then the part
    // it failed on.
    QTest::newRow("bad rule") << QStringList{"--remind", "1", "weekly mox 09:00"} << C::None << none << none
                              << QStringLiteral("'weekly mox 09:00' is not a reminder: unknown day 'mox'");
    QTest::newRow("bad time with --add") << QStringList{"--add", "x", "--at", "25:00"} << C::None << none << none
                                         << QStringLiteral("'25:00' is not a reminder: hours run to 23");
    // "off" with --add is refused, since a new message has no reminder to turn off.
    QTest::newRow("--at off") << QStringList{"--add", "x", "--at", "off"} << C::None << none << none
                              << QStringLiteral("--add TEXT --at off sets no reminder: leave --at out");
    // --at is refused unless --add is given, both alone and beside another command.
    QTest::newRow("--at alone") << QStringList{"--at", "16:30"} << C::None << none << none
                                << QStringLiteral("--at RULE goes with --add TEXT");
    QTest::newRow("--at with --list") << QStringList{"--list", "--at", "16:30"} << C::None << none << none
                                      << QStringLiteral("--at RULE goes with --add TEXT");
    QTest::newRow("--at at the end") << QStringList{"--add", "x", "--at"} << C::None << none << none
                                     << QStringLiteral("option '--at' needs a value");
    // A missing rule and a number that is not a number get two different messages.
    QTest::newRow("--remind no rule") << QStringList{"--remind", "1"} << C::None << none << none
                                      << QStringLiteral("option '--remind' needs a message number and a rule");
    QTest::newRow("--remind no number") << QStringList{"--remind", "x", "16:30"} << C::None << none << none
                                        << QStringLiteral("option '--remind' needs a message number, 1 for the first");
    // Two seconds is below the shortest rotation the message allows.
    QTest::newRow("--rotate 2s") << QStringList{"--rotate", "2s"} << C::None << none << none
                                 << QStringLiteral(
                                        "'2s' is not a rotation: the next message comes every 5 seconds to 24 hours, "
                                        "or 'off'");
    QTest::newRow("--reminders=1") << QStringList{"--reminders=1"} << C::None << none << none
                                   << QStringLiteral("unknown option '--reminders=1'");
}

void tst_Options::reminderCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(StartOptions::Command, command);
    QFETCH(QString, value);
    QFETCH(QString, rule);
    QFETCH(QString, problem);

    const StartOptions::Decision d = parseList(arguments);
    QCOMPARE(QString::fromStdString(d.problem), problem);
    // No problem means Command, any problem means Usage; the problem is compared first, so a
    // failing row shows the message that differs.
    QCOMPARE(int(d.action), int(problem.isEmpty() ? StartOptions::Action::Command : StartOptions::Action::Usage));
    QCOMPARE(int(d.command), int(command));
    // value and rule are only checked for taken commands; the rows for refused ones leave them
    // empty.
    if (problem.isEmpty()) {
        QCOMPARE(QString::fromStdString(d.value), value);
        QCOMPARE(QString::fromStdString(d.rule), rule);
    }
}

// Every command the parser takes is in --help, in the usage line and in the
// README's section on the command line, and nothing else is named there.
void tst_Options::helpNamesEveryCommand()
{
    // Each entry is how --help, the usage text and the README must spell the command, with its
    // placeholder words.
    const QStringList commands{"--show",         "--hide",        "--toggle",      "--next",          "--previous",
                               "--add TEXT",     "--list",        "--export FILE", "--import FILE",   "--backups",
                               "--restore N",    "--yes",         "--at RULE",     "--remind N RULE", "--reminders",
                               "--rotate EVERY", "--size PERCENT"};
    // Each entry is turned into a command line that must parse, with every placeholder replaced by
    // a sample value: for example "--remind N RULE" becomes --remind 1 16:30, and "--at RULE"
    // becomes --at 16:30 --add x.
    for (const QString &c : commands) {
        QStringList words = c.split(QLatin1Char(' '));
        // value(1) gives an empty string for a one-word entry, so commands without values pass by
        // these checks unchanged.
        if (words.value(1) == QLatin1String("N"))
            words[1] = QStringLiteral("1");
        if (words.value(1) == QLatin1String("PERCENT"))
            words[1] = QStringLiteral("150");
        // RULE is at index 1 in "--at RULE" and at index 2 in "--remind N RULE", so it is searched
        // for instead of read from a fixed place.
        if (words.contains(QLatin1String("RULE")))
            words.replace(words.indexOf(QLatin1String("RULE")), QStringLiteral("16:30"));
        if (words.value(1) == QLatin1String("EVERY"))
            words[1] = QStringLiteral("15m");
        // --yes and --at are not commands on their own, so each gets a command it goes with.
        if (c == QLatin1String("--yes"))
            words << QStringLiteral("--import") << QStringLiteral("f");
        if (words.value(0) == QLatin1String("--at"))
            words << QStringLiteral("--add") << QStringLiteral("x");
        QCOMPARE(int(parseList(words).action), int(StartOptions::Action::Command));
    }

    // usageText is given a sample problem only so that the usage lines are produced.
    const QString help = QString::fromStdString(StartOptions::helpText());
    const QString usage = QString::fromStdString(StartOptions::usageText("x"));
    // The README is found relative to NOTAVO_DATA_DIR, which is supplied when the test is
    // compiled.
    QFile readme(QStringLiteral(NOTAVO_DATA_DIR "/../README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("## From the command line and shortcuts"));
    QVERIFY2(from >= 0, "README has no section \"From the command line and shortcuts\"");
    // Up to its first subsection: the commands table and what follows it.
    const qsizetype to = text.indexOf(QStringLiteral("\n#"), from + 1);
    // With no later heading, mid(from, -1) takes the rest of the file.
    const QString section = text.mid(from, to < 0 ? -1 : to - from);

    // Matches only the option names: in "--add TEXT" it finds "--add", the form expected holds.
    const QRegularExpression option(QStringLiteral("--[a-z]+"));
    // Unique, sorted option names, leaving out --help and --version, which are named in these
    // texts but are not in the list of commands.
    const auto named = [&](const QString &in) {
        QStringList found;
        for (const QRegularExpressionMatch &m : option.globalMatch(in))
            found << m.captured();
        found.removeDuplicates();
        found.removeAll(QStringLiteral("--help"));
        found.removeAll(QStringLiteral("--version"));
        found.sort();
        return found;
    };
    // The first word of every entry, so expected matches what named() finds.
    QStringList expected;
    for (const QString &c : commands)
        expected << c.section(QLatin1Char(' '), 0, 0);
    expected.sort();
    // Exact equality both ways: a command left out of a text fails, and so does a text naming an
    // option the parser does not have.
    QCOMPARE(named(help), expected);
    QCOMPARE(named(section), expected);
    // With their values named alike.
    for (const QString &c : commands) {
        QVERIFY2(help.contains(c), qPrintable(c));
        QVERIFY2(usage.contains(c), qPrintable(c));
        QVERIFY2(section.contains(c), qPrintable(c));
    }
}

// Each row gives bytes as a terminal would pass them and the charset name the locale reports; text
// says whether they are accepted, and decoded holds the expected result.
void tst_Options::argumentText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset"); // as the locale names it
    QTest::addColumn<bool>("text");          // false: refused
    QTest::addColumn<QString>("decoded");

    const QString cafe = QStringLiteral("caf\u00e9");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QByteArray("UTF-8") << true << cafe;
    // A byte that is not valid UTF-8 makes the whole argument refused, not partly replaced.
    QTest::newRow("UTF-8, Latin-1 byte") << QByteArray("caf\xe9") << QByteArray("UTF-8") << false << QString();
    QTest::newRow("UTF-8, cut short") << QByteArray("caf\xc3") << QByteArray("UTF-8") << false << QString();
    QTest::newRow("UTF-8, overlong slash") << QByteArray("\xc0\xaf") << QByteArray("UTF-8") << false << QString();
    QTest::newRow("UTF-8, a surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("UTF-8") << false << QString();
    // The charset name is matched without regard to case or its hyphen.
    QTest::newRow("utf8 spelt small") << QByteArray("caf\xc3\xa9") << QByteArray("utf8") << true << cafe;
    // A character that takes four UTF-8 bytes is taken whole.
    QTest::newRow("outside the BMP") << QByteArray("\xf0\x9f\x98\x80") << QByteArray("UTF-8") << true
                                     << QStringLiteral("\U0001F600");
    // The C locale: scripts and cron jobs, with UTF-8 text.
    QTest::newRow("C locale, UTF-8") << QByteArray("caf\xc3\xa9") << QByteArray("ANSI_X3.4-1968") << true << cafe;
    // Under the C locale, bytes that are not valid UTF-8 are refused and not read in another
    // single-byte charset.
    QTest::newRow("C locale, Latin-1 byte")
        << QByteArray("caf\xe9") << QByteArray("ANSI_X3.4-1968") << false << QString();
    QTest::newRow("Latin-1") << QByteArray("caf\xe9") << QByteArray("ISO-8859-1") << true << cafe;
    QTest::newRow("Latin-9 euro") << QByteArray("5 \xa4") << QByteArray("ISO-8859-15") << true
                                  << QStringLiteral("5 \u20ac");
    // The rows with multi-byte legacy charsets show that more than UTF-8 and single-byte charsets
    // are decoded, and that an incomplete sequence is refused there too.
    QTest::newRow("EUC-JP") << QByteArray("\xc6\xfc\xcb\xdc") << QByteArray("EUC-JP") << true
                            << QStringLiteral("\u65e5\u672c");
    QTest::newRow("EUC-JP, cut short") << QByteArray("\xc6\xfc\xcb") << QByteArray("EUC-JP") << false << QString();
    QTest::newRow("Shift_JIS, no such byte") << QByteArray("a\xff") << QByteArray("SHIFT_JIS") << false << QString();
}

// The TEXT of --add as the user typed it, or refused: never a replacement
// character in place of what the terminal gave.
void tst_Options::argumentText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    QFETCH(bool, text);
    QFETCH(QString, decoded);

    // decode takes the bytes and the locale's charset name and gives no value when it refuses
    // them.
    const std::optional<QString> got = ArgumentText::decode(bytes.toStdString(), charset.constData());
    QCOMPARE(got.has_value(), text);
    if (text)
        QCOMPARE(*got, decoded);
}

// Each row sets the three variables, calls preferX11OnWayland and checks what QT_QPA_PLATFORM
// holds afterwards.
void tst_Options::platformChoice_data()
{
    // A null value is an unset variable.
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("platformBefore");
    QTest::addColumn<QByteArray>("platformAfter");

    const QByteArray unset;
    // Without any Wayland signs the platform is left unset, to Qt's own choice.
    QTest::newRow("X11 session") << QByteArray("x11") << unset << unset << unset;
    QTest::newRow("no session type") << unset << unset << unset << unset;
    // Either XDG_SESSION_TYPE set to "wayland" or WAYLAND_DISPLAY being set, or both, makes the
    // choice "xcb".
    QTest::newRow("Wayland session") << QByteArray("wayland") << QByteArray("wayland-0") << unset << QByteArray("xcb");
    QTest::newRow("session type only") << QByteArray("wayland") << unset << unset << QByteArray("xcb");
    QTest::newRow("WAYLAND_DISPLAY only") << unset << QByteArray("wayland-1") << unset << QByteArray("xcb");
    // A platform the user already set is kept, even "wayland" in a Wayland session.
    QTest::newRow("user chose wayland") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("wayland")
                                        << QByteArray("wayland");
    QTest::newRow("user chose offscreen")
        << unset << QByteArray("wayland-0") << QByteArray("offscreen") << QByteArray("offscreen");
    // Qt reads an empty value as no choice.
    QTest::newRow("empty choice") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("")
                                  << QByteArray("xcb");
}

void tst_Options::platformChoice()
{
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, platformBefore);
    QFETCH(QByteArray, platformAfter);

    // A null value unsets the variable; an empty but not null one sets it to an empty string,
    // which the "empty choice" row depends on.
    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("XDG_SESSION_TYPE", sessionType);
    set("WAYLAND_DISPLAY", waylandDisplay);
    set("QT_QPA_PLATFORM", platformBefore);

    // Changes this process's own environment, which cleanup() restores after the test.
    StartOptions::preferX11OnWayland();

    // qgetenv alone gives an empty array both for an unset variable and for an empty one, so
    // whether it is set is checked on its own.
    QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), !platformAfter.isNull());
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platformAfter);
}

// QTEST_GUILESS_MAIN makes only a QCoreApplication, so the test itself needs no display even
// though the sandboxed runs strip it.
QTEST_GUILESS_MAIN(tst_Options)
#include "tst_options.moc"
