#include "app/StartOptions.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

namespace StartOptions {

namespace {

// Options that QGuiApplication, QApplication or the xcb platform plugin take
// from the command line, with or without a value. Qt also accepts them with
// two dashes.
const char *const QtValueOptions[] = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "qwindowicon",
    "qwindowtitle",    "geometry",
    "title",           "icon",
    "display",         "name",
    "session",         "style",
    "stylesheet",      "visual",
    "qmljsdebugger",
};
const char *const QtFlagOptions[] = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

template<std::size_t N> bool listed(const std::string &name, const char *const (&list)[N])
{
    for (const char *entry : list) {
        if (name == entry)
            return true;
    }
    return false;
}

} // namespace

Decision parse(int argc, const char *const *argv)
{
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") // the rest are not options; the note takes no files
            break;
        if (arg.size() < 2 || arg[0] != '-')
            continue; // words are ignored, as the note always has
        if (arg == "-h" || arg == "--help") {
            help = true;
            continue;
        }
        if (arg == "-v" || arg == "--version") {
            version = true;
            continue;
        }
        std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool inlineValue = equals != std::string::npos;
        if (inlineValue)
            name.erase(equals);
        if (listed(name, QtValueOptions)) {
            if (!inlineValue)
                ++i; // its value belongs to Qt as well
            continue;
        }
        if (!inlineValue && listed(name, QtFlagOptions))
            continue;
        return {Action::Usage, arg};
    }
    if (help)
        return {Action::Help, {}};
    if (version)
        return {Action::Version, {}};
    return {};
}

std::string helpText()
{
    return "Usage: notavo [options]\n"
           "\n"
           "Shows a reminder note that stays on top of your windows, one message at a time\n"
           "from a list you keep. Point at its curled corners for its buttons; click its\n"
           "tray icon to bring it back.\n"
           "\n"
           "Options:\n"
           "  -h, --help       Show this help and leave.\n"
           "  -v, --version    Show the version and leave.\n"
           "\n"
           "Qt's own options work too, for example -platform xcb or -display :1.\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/Notavo/Notavo.conf (normally ~/.config/Notavo/Notavo.conf).\n"
           "Delete that file to start afresh.\n";
}

std::string versionText()
{
    return std::string("notavo ") + NOTAVO_VERSION + "\n";
}

std::string usageText(const std::string &badOption)
{
    return "notavo: unknown option '" + badOption +
           "'\n"
           "Usage: notavo [-h | --help] [-v | --version]\n";
}

} // namespace StartOptions
