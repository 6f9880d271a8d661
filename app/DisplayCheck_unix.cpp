/*
 * Explains in one line why the note cannot reach a display, both before the application object
 * exists and while it connects. problemBeforeStart reads the -platform and -display options and
 * the environment, and catches an X11 platform with no display or a Wayland platform without its
 * plugin. Guard installs keep() as Qt's message handler. keep() holds ordinary messages in the
 * shared static state below and turns a fatal one into a platform-specific line and exit status 1.
 * done() restores the previous handler and replays what was held.
 */
#include "app/DisplayCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace DisplayCheck {

namespace {

const char *const NeedsX11 = "Notavo needs an X11 display (or XWayland) to show its note";
const char *const WaylandPackage = "qt6-wayland";

// Takes -name VALUE, --name VALUE, -name=VALUE and --name=VALUE, and stops at "--". A later
// occurrence overrides an earlier one, and a bare name with no value after it is ignored: -display
// :1 --display=:2 gives ":2". It returns "" when the option is absent.
std::string optionValue(int argc, const char *const *argv, const char *name)
{
    const std::string single = std::string("-") + name;
    const std::string dashes = std::string("--") + name;
    std::string value;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            break;
        if ((arg == single || arg == dashes) && i + 1 < argc)
            value = argv[++i];
        else if (arg.rfind(single + "=", 0) == 0)
            value = arg.substr(single.size() + 1);
        else if (arg.rfind(dashes + "=", 0) == 0)
            value = arg.substr(dashes.size() + 1);
    }
    return value;
}

// The platform the application object is about to use: a -platform option,
// else QT_QPA_PLATFORM, else the X11 one.
std::string platformName(int argc, const char *const *argv)
{
    const std::string option = optionValue(argc, argv, "platform");
    if (!option.empty())
        return option;
    // An unset variable gives "", which isX11 counts as the X11 platform.
    return qgetenv("QT_QPA_PLATFORM").toStdString();
}

bool isX11(const std::string &platform)
{
    return platform.empty() || platform == "xcb";
}

bool isWayland(const std::string &platform)
{
    // This is a prefix match, so any name beginning with "wayland", such as "wayland-egl", counts
    // as Wayland.
    return platform.rfind("wayland", 0) == 0;
}

// The display the X11 plugin would connect to.
std::string x11Display(int argc, const char *const *argv)
{
    const std::string option = optionValue(argc, argv, "display");
    return option.empty() ? qgetenv("DISPLAY").toStdString() : option;
}

bool waylandPluginInstalled()
{
    // Looks in each QT_PLUGIN_PATH folder, then in Qt's own plugins folder, for a
    // platforms/libqwayland* file; only the file's presence is checked, not whether it loads.
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString &folder : folders)
        if (!QDir(folder + QStringLiteral("/platforms")).entryList({QStringLiteral("libqwayland*")}).isEmpty())
            return true;
    return false;
}

std::string waylandMissing()
{
    return std::string("Notavo cannot use Wayland directly: Qt's Wayland platform plugin is not installed "
                       "(Debian package ") +
           WaylandPackage + "); install it, or unset QT_QPA_PLATFORM to run through XWayland.";
}

// Qt's messages while the application object starts, kept back until it is
// known whether it started.
std::mutex s_mutex;
std::vector<std::pair<QtMsgType, QString>> s_kept;
QtMessageHandler s_previous = nullptr;
bool s_guarding = false;
std::string s_platform;
std::string s_display;

void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Q_UNUSED(context);
    // Qt may log from any thread, so the kept list is guarded by the mutex. A fatal message means
    // the application object gave up. The line printed depends on the platform and display read
    // when the Guard was built, and _Exit ends the process at once without returning to Qt.
    if (type != QtFatalMsg) {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_kept.emplace_back(type, text);
        return;
    }
    std::string line;
    if (isX11(s_platform))
        line = std::string(NeedsX11) + ", and the display \"" + s_display + "\" did not answer.";
    else if (isWayland(s_platform) && !waylandPluginInstalled())
        line = waylandMissing();
    else if (isWayland(s_platform))
        line = "Notavo could not reach a Wayland compositor; unset QT_QPA_PLATFORM to run through XWayland.";
    else
        line = "Notavo could not start on the \"" + s_platform + "\" platform: " + text.toStdString();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

std::string problemBeforeStart(int argc, const char *const *argv)
{
    const std::string platform = platformName(argc, argv);
    // With X11 and no display from -display or DISPLAY, WAYLAND_DISPLAY tells a Wayland session
    // lacking XWayland apart from having no session at all.
    if (isX11(platform) && x11Display(argc, argv).empty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return std::string(NeedsX11) + ", and this Wayland session offers none: turn XWayland on, or set DISPLAY.";
        return std::string(NeedsX11) + ", and none is set: run it in a desktop session, or set DISPLAY.";
    }
    // Only a missing plugin is looked for here; a compositor that does not
    // answer shows when Qt connects.
    if (isWayland(platform) && !waylandPluginInstalled())
        return waylandMissing();
    return {};
}

Guard::Guard(int argc, const char *const *argv)
{
    s_platform = platformName(argc, argv);
    s_display = x11Display(argc, argv);
    // The handler it replaces is saved so that done() can put it back.
    s_previous = qInstallMessageHandler(keep);
    s_guarding = true;
}

Guard::~Guard()
{
    done();
}

void Guard::done()
{
    // The flag makes done() act once, so the destructor does nothing after an explicit done().
    if (!s_guarding)
        return;
    s_guarding = false;
    // The handler is restored before the kept list is taken, so no later message can land in
    // s_kept after the swap and be lost.
    qInstallMessageHandler(s_previous);
    std::vector<std::pair<QtMsgType, QString>> kept;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        // Swapping under the lock and replaying outside it keeps the mutex free while the restored
        // handler runs.
        kept.swap(s_kept);
    }
    // Each kept message goes to whatever handler is now installed; it gets an empty context
    // because the original context was not kept.
    for (const auto &[type, text] : kept)
        qt_message_output(type, QMessageLogContext(), text);
}

} // namespace DisplayCheck
