#include "app/StartOptions.h"

#include "settings/NoteSize.h"

#include <QByteArray>
#include <QString>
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

struct CommandOption
{
    const char *name;
    Command command;
    bool takesValue;
};

const CommandOption Commands[] = {
    {"show", Command::Show, false},       {"hide", Command::Hide, false},         {"toggle", Command::Toggle, false},
    {"next", Command::Next, false},       {"previous", Command::Previous, false}, {"add", Command::Add, true},
    {"list", Command::List, false},       {"export", Command::Export, true},      {"import", Command::Import, true},
    {"backups", Command::Backups, false}, {"restore", Command::Restore, true},    {"size", Command::Size, true},
};

// A list number as --backups shows it: 1 and up, in decimal digits.
bool isListNumber(const std::string &value)
{
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return value.find_first_not_of('0') != std::string::npos;
}

std::string sizeProblem(const std::string &value)
{
    std::string steps;
    const QList<int> &all = NoteSize::steps();
    for (int i = 0; i < all.size(); ++i)
        steps += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + std::to_string(all.at(i));
    return "option '--size' takes " + steps + " (percent), not '" + value + "'";
}

Decision usage(std::string problem, std::string badOption = {})
{
    Decision d;
    d.action = Action::Usage;
    d.problem = std::move(problem);
    d.badOption = std::move(badOption);
    return d;
}

Decision only(Action action)
{
    Decision d;
    d.action = action;
    return d;
}

} // namespace

Decision parse(int argc, const char *const *argv)
{
    bool help = false;
    bool version = false;
    bool yes = false;
    Decision command;
    std::string commandOption;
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
        std::string value = inlineValue ? name.substr(equals + 1) : std::string();
        if (inlineValue)
            name.erase(equals);
        if (listed(name, QtValueOptions)) {
            if (!inlineValue)
                ++i; // its value belongs to Qt as well
            continue;
        }
        if (!inlineValue && listed(name, QtFlagOptions))
            continue;
        // Our own commands take two dashes only: one dash is Qt's way.
        const CommandOption *found = nullptr;
        for (const CommandOption &option : Commands) {
            if (arg[1] == '-' && name == option.name)
                found = &option;
        }
        if (arg[1] == '-' && name == "yes" && !inlineValue) {
            yes = true;
            continue;
        }
        if (!found || (inlineValue && !found->takesValue))
            return usage("unknown option '" + arg + "'", arg);
        if (found->takesValue && !inlineValue) {
            // The next word is the value, whatever it looks like: a message
            // may well start with a dash.
            if (i + 1 >= argc)
                return usage("option '--" + name + "' needs a value");
            value = argv[++i];
        }
        if (command.command != Command::None)
            return usage("give one command at a time, not '" + commandOption + "' and '--" + name + "'");
        command.command = found->command;
        command.value = value;
        commandOption = "--" + name;
    }
    if (help)
        return only(Action::Help);
    if (version)
        return only(Action::Version);
    if (yes && command.command != Command::Import && command.command != Command::Restore)
        return usage("--yes goes with --import and --restore");
    if ((command.command == Command::Export || command.command == Command::Import) && command.value.empty())
        return usage("option '" + commandOption + "' needs a file name");
    // Standard input holds the list, so no answer can come from there.
    if (command.command == Command::Import && command.value == "-" && !yes)
        return usage("--import - reads the list from standard input and cannot ask: add --yes");
    if (command.command == Command::Restore && !isListNumber(command.value))
        return usage("option '--restore' needs the number of an earlier list, 1 for the newest");
    if (command.command == Command::Size && !NoteSize::parse(QString::fromStdString(command.value)))
        return usage(sizeProblem(command.value));
    if (command.command == Command::None)
        return {};
    command.action = Action::Command;
    command.yes = yes;
    return command;
}

std::string helpText()
{
    return "Usage: notavo [options]\n"
           "       notavo COMMAND\n"
           "\n"
           "Shows a reminder note that stays on top of your windows, one message at a time\n"
           "from a list you keep. Point at its curled corners for its buttons; click its\n"
           "tray icon to bring it back.\n"
           "\n"
           "Options:\n"
           "  -h, --help       Show this help and leave.\n"
           "  -v, --version    Show the version and leave.\n"
           "\n"
           "Commands (one at a time), for the running note:\n"
           "  --show           Bring the note back on screen; start it when it is not running.\n"
           "  --hide           Hide the note to its tray icon.\n"
           "  --toggle         Hide the note when it is on screen, else bring it back; start\n"
           "                   it when it is not running. Bind this one to a key.\n"
           "  --next           Show the next message.\n"
           "  --previous       Show the previous message.\n"
           "  --add TEXT       Add TEXT as the last message and show it (at most 100\n"
           "                   messages of at most 2000 characters).\n"
           "  --list           Print the messages, one a line.\n"
           "  --export FILE    Write the messages to FILE, one a line (UTF-8 text); FILE -\n"
           "                   writes them to standard output.\n"
           "  --import FILE    Replace the messages with the lines of FILE (UTF-8 text),\n"
           "                   after asking on the terminal. The earlier settings file is\n"
           "                   kept as Notavo.conf.bak beside it. FILE - reads the lines\n"
           "                   from standard input, and needs --yes.\n"
           "  --backups        Print the earlier lists, newest first, one a line: its\n"
           "                   number, when it was replaced, how many messages it holds\n"
           "                   and the first of them.\n"
           "  --restore N      Put earlier list N back (1 is the newest), after asking on\n"
           "                   the terminal. The list it replaces becomes an earlier list.\n"
           "  --yes            With --import or --restore: replace without asking.\n"
           "  --size PERCENT   Make the whole note 75, 100, 125, 150, 175 or 200 percent of\n"
           "                   its natural size, at once, and keep that size; with no note\n"
           "                   running, kept for its next start.\n"
           "\n"
           "With no note running, --add, --list and --export work on the settings file\n"
           "itself, and the note shows the result when it next starts; --import, --backups\n"
           "and --restore always do. A running note follows its settings file: it shows\n"
           "what another program wrote there.\n"
           "\n"
           "Exit status: 0 when done, 1 when it failed (the reason on standard error),\n"
           "2 for a wrong command line (--restore without a list number, too).\n"
           "\n"
           "The running note answers on the session bus as io.notavo.Notavo, object\n"
           "/io/notavo/Notavo: methods Show, Hide, Toggle, Next, Previous, AddMessage,\n"
           "Messages and SetSize, and the signal Changed.\n"
           "\n"
           "Qt's own options work too, for example -platform xcb or -display :1.\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/Notavo/Notavo.conf (normally ~/.config/Notavo/Notavo.conf).\n"
           "Delete that file to start afresh. Earlier lists: $XDG_STATE_HOME/Notavo/lists\n"
           "(normally ~/.local/state/Notavo/lists), the last 20 different ones.\n";
}

std::string versionText()
{
    return std::string("notavo ") + NOTAVO_VERSION + "\n";
}

std::string usageText(const std::string &problem)
{
    return "notavo: " + problem +
           "\n"
           "Usage: notavo [-h | --help] [-v | --version] [--show | --hide | --toggle | --next | --previous |\n"
           "              --add TEXT | --list | --export FILE | --import FILE [--yes] |\n"
           "              --backups | --restore N [--yes] |\n"
           "              --size PERCENT]\n";
}

} // namespace StartOptions
