// The note's command line and platform choice. NOTAVO_PROGRAM (the built
// notavo executable) and the link to notavo_app come from packaging/tests.
#include "app/StartOptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A private home, configuration and runtime folder for one run of the
// program, and an environment with no display of any kind.
struct Sandbox
{
    QTemporaryDir home;
    QTemporaryDir config;
    QTemporaryDir runtime; // created 0700, as the runtime folder must be

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        return env;
    }

    // Everything the run left behind in the user's folders.
    QStringList leftovers() const
    {
        QStringList found;
        for (const QTemporaryDir *dir : {&home, &config, &runtime}) {
            QDirIterator it(dir->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
        }
        return found;
    }
};

} // namespace

class tst_Options : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printsAndLeaves_data();
    void printsAndLeaves();
    void qtOptionsReachQt();
    void decision_data();
    void decision();
    void platformChoice_data();
    void platformChoice();

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_savedEnvironment;
};

static const char *const PlatformVariables[] = {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

void tst_Options::init()
{
    m_savedEnvironment.clear();
    for (const char *name : PlatformVariables)
        m_savedEnvironment.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
}

void tst_Options::cleanup()
{
    for (const auto &[name, value] : m_savedEnvironment) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

void tst_Options::printsAndLeaves_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // what stdout begins with
    QTest::addColumn<QString>("err"); // what stderr begins with

    const QString help = QStringLiteral("Usage: notavo [options]\n");
    const QString version = QStringLiteral("notavo " NOTAVO_VERSION "\n");
    const auto unknown = [](const char *option) {
        return QStringLiteral("notavo: unknown option '%1'\nUsage: notavo ").arg(QLatin1String(option));
    };

    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << help << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
    QTest::newRow("--bogus") << QStringList{"--bogus"} << 2 << QString() << unknown("--bogus");
    QTest::newRow("-x") << QStringList{"-x"} << 2 << QString() << unknown("-x");
    // Qt's options and their values are passed over, never taken for ours.
    QTest::newRow("-platform xcb --help") << QStringList{"-platform", "xcb", "--help"} << 0 << help << QString();
    QTest::newRow("-display :99 -v") << QStringList{"-display", ":99", "-v"} << 0 << version << QString();
    QTest::newRow("-style fusion --bogus")
        << QStringList{"-style", "fusion", "--bogus"} << 2 << QString() << unknown("--bogus");
    // A wrong command line is reported even when it also asks for help.
    QTest::newRow("--help --bogus") << QStringList{"--help", "--bogus"} << 2 << QString() << unknown("--bogus");
}

void tst_Options::printsAndLeaves()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    Sandbox sandbox;
    QProcess program;
    program.setProcessEnvironment(sandbox.environment());
    program.start(QStringLiteral(NOTAVO_PROGRAM), arguments);
    const bool finished = program.waitForFinished(10000);
    if (!finished) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(finished, "the program kept running");
    const QString stdoutText = QString::fromUtf8(program.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(program.readAllStandardError());

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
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
    Sandbox sandbox;
    QProcess program;
    program.setProcessEnvironment(sandbox.environment());
    program.start(QStringLiteral(NOTAVO_PROGRAM), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox.config.path() + QStringLiteral("/Notavo/Notavo.conf.instance")),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox.config.path() + QStringLiteral("/autostart/Notavo.desktop")), 10000);
    QCOMPARE(program.state(), QProcess::Running);
}

void tst_Options::decision_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartOptions::Action>("action");
    QTest::addColumn<QString>("badOption");

    using A = StartOptions::Action;
    QTest::newRow("nothing") << QStringList{} << A::Run << QString();
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << A::Run << QString();
    QTest::newRow("--platform offscreen") << QStringList{"--platform", "offscreen"} << A::Run << QString();
    QTest::newRow("-style=fusion") << QStringList{"-style=fusion"} << A::Run << QString();
    QTest::newRow("-reverse") << QStringList{"-reverse"} << A::Run << QString();
    QTest::newRow("-session id") << QStringList{"-session", "id"} << A::Run << QString();
    QTest::newRow("a word") << QStringList{"word"} << A::Run << QString();
    QTest::newRow("after --") << QStringList{"--", "--bogus"} << A::Run << QString();
    QTest::newRow("--version --help") << QStringList{"--version", "--help"} << A::Help << QString();
    QTest::newRow("-reverse=1") << QStringList{"-reverse=1"} << A::Usage << QStringLiteral("-reverse=1");
    QTest::newRow("--platformx") << QStringList{"--platformx", "a"} << A::Usage << QStringLiteral("--platformx");
    QTest::newRow("-hv") << QStringList{"-hv"} << A::Usage << QStringLiteral("-hv");
}

void tst_Options::decision()
{
    QFETCH(QStringList, arguments);
    QFETCH(StartOptions::Action, action);
    QFETCH(QString, badOption);

    std::vector<QByteArray> storage{QByteArray("notavo")};
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<const char *> argv;
    for (const QByteArray &bytes : storage)
        argv.push_back(bytes.constData());

    const StartOptions::Decision decision = StartOptions::parse(int(argv.size()), argv.data());
    QCOMPARE(int(decision.action), int(action));
    QCOMPARE(QString::fromStdString(decision.badOption), badOption);
}

void tst_Options::platformChoice_data()
{
    // A null value is an unset variable.
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("platformBefore");
    QTest::addColumn<QByteArray>("platformAfter");

    const QByteArray unset;
    QTest::newRow("X11 session") << QByteArray("x11") << unset << unset << unset;
    QTest::newRow("no session type") << unset << unset << unset << unset;
    QTest::newRow("Wayland session") << QByteArray("wayland") << QByteArray("wayland-0") << unset << QByteArray("xcb");
    QTest::newRow("session type only") << QByteArray("wayland") << unset << unset << QByteArray("xcb");
    QTest::newRow("WAYLAND_DISPLAY only") << unset << QByteArray("wayland-1") << unset << QByteArray("xcb");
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

    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("XDG_SESSION_TYPE", sessionType);
    set("WAYLAND_DISPLAY", waylandDisplay);
    set("QT_QPA_PLATFORM", platformBefore);

    StartOptions::preferX11OnWayland();

    QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), !platformAfter.isNull());
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platformAfter);
}

QTEST_GUILESS_MAIN(tst_Options)
#include "tst_options.moc"
