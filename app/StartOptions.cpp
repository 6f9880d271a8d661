/*
 * Turns the command line into one Decision: help, version, a usage problem, or a single command
 * with its value, reminder rule and --yes. Options meant for Qt are stepped over with their
 * values, plain words are ignored, and -- ends the scan. The loop only records what it finds and
 * rejects what it cannot read. Rules that span options, and checks of values against the number,
 * size, reminder and rotation parsers, run after the whole line is read. helpText, versionText and
 * usageText give the text printed for each outcome.
 */
#include "app/StartOptions.h"

#include "schedule/ReminderRule.h"
#include "schedule/Rotation.h"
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
// Skipped only when written without '=': '-reverse=1' is not taken as Qt's and ends as an unknown
// option.
const char *const QtFlagOptions[] = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

// An exact, case-sensitive match against a fixed table; N comes from the array's type.
template<std::size_t N> bool listed(const std::string &name, const char *const (&list)[N])
{
    for (const char *entry : list) {
        if (name == entry)
            return true;
    }
    return false;
}

// takesValue decides both whether the next word is consumed and whether name=value is accepted.
struct CommandOption
{
    const char *name;
    Command command;
    bool takesValue;
};

// Searched together with ReminderCommands; every name across both tables is distinct, so at most
// one entry matches.
const CommandOption Commands[] = {
    {"show", Command::Show, false},       {"hide", Command::Hide, false},         {"toggle", Command::Toggle, false},
    {"next", Command::Next, false},       {"previous", Command::Previous, false}, {"add", Command::Add, true},
    {"list", Command::List, false},       {"export", Command::Export, true},      {"import", Command::Import, true},
    {"backups", Command::Backups, false}, {"restore", Command::Restore, true},    {"size", Command::Size, true},
};

// The reminder commands, apart so they read as one group.
const CommandOption ReminderCommands[] = {
    {"remind", Command::Remind, true},
    {"reminders", Command::Reminders, false},
    {"rotate", Command::Rotate, true},
};

// A list number as --backups shows it: 1 and up, in decimal digits.
bool isListNumber(const std::string &value)
{
    // Digits only, so '', '-1' and '+2' fail.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // It must also not be all zeros: '007' passes, while '0' and '000' do not.
    return value.find_first_not_of('0') != std::string::npos;
}

std::string sizeProblem(const std::string &value)
{
    // Joins the sizes with commas and ' or ' before the last. Steps 75, 100, 125 give '75, 100 or
    // 125'; a single step gives just that number.
    std::string steps;
    const QList<int> &all = NoteSize::steps();
    for (int i = 0; i < all.size(); ++i)
        steps += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + std::to_string(all.at(i));
    return "option '--size' takes " + steps + " (percent), not '" + value + "'";
}

// badOption is set only for an unknown option, so the caller can name it apart from the problem
// text.
Decision usage(std::string problem, std::string badOption = {})
{
    Decision d;
    d.action = Action::Usage;
    d.problem = std::move(problem);
    d.badOption = std::move(badOption);
    return d;
}

// What is wrong with a reminder rule or a rotation as typed, or nothing.
std::string ruleProblem(const std::string &rule)
{
    QString reason;
    // fromLocal8Bit because argv is in the locale's encoding; only the reason is kept, and the
    // rule is parsed again where its value is needed.
    if (!Reminder::parse(QString::fromLocal8Bit(rule.c_str()), &reason))
        return "'" + rule + "' is not a reminder: " + reason.toStdString();
    return {};
}

std::string rotationProblem(const std::string &every)
{
    QString reason;
    if (!Rotation::parse(QString::fromLocal8Bit(every.c_str()), &reason))
        return "'" + every + "' is not a rotation: " + reason.toStdString();
    return {};
}

// Checks the reminder commands' values once the whole line is read.
Decision checkedReminders(Decision command, const std::string &commandOption, bool at)
{
    // --at without --add is refused here, so '--remind 3 RULE --at X' fails on this line.
    if (at && command.command != Command::Add)
        return usage("--at RULE goes with --add TEXT");
    if (command.command == Command::Add && at) {
        if (std::string why = ruleProblem(command.rule); !why.empty())
            return usage(why);
        // ruleProblem has just accepted the rule, so the parse yields a value. 'off' is refused
        // because adding with no reminder is plain --add.
        if (Reminder::parse(QString::fromLocal8Bit(command.rule.c_str()))->kind == Reminder::Kind::Off)
            return usage("--add TEXT --at off sets no reminder: leave --at out");
    }
    if (command.command == Command::Remind) {
        // For --remind, value holds the message number and rule the word after it.
        if (!isListNumber(command.value))
            return usage("option '" + commandOption + "' needs a message number, 1 for the first");
        if (std::string why = ruleProblem(command.rule); !why.empty())
            return usage(why);
    }
    if (command.command == Command::Rotate) {
        if (std::string why = rotationProblem(command.value); !why.empty())
            return usage(why);
    }
    return command;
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
    // Help and version are only remembered, so they win over a command anywhere on the line. An
    // unknown option met in the loop still returns first: '--help --bogus' gives usage.
    bool help = false;
    bool version = false;
    bool yes = false;
    bool at = false;
    Decision command;
    std::string commandOption;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") // the rest are not options; the note takes no files
            break;
        // A lone '-' (size 1) and any word not starting with a dash land here.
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
        // One or two dashes are stripped alike: '-platform' and '--platform' both give 'platform',
        // while arg[1] still tells which it was.
        std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool inlineValue = equals != std::string::npos;
        // Split at the first '=': '--add=a=b' gives name 'add' and value 'a=b'.
        std::string value = inlineValue ? name.substr(equals + 1) : std::string();
        if (inlineValue)
            name.erase(equals);
        // Qt's value options are never ours, with either dash. Without '=' the next word is
        // skipped too; at the end of the line that just ends the loop.
        if (listed(name, QtValueOptions)) {
            if (!inlineValue)
                ++i; // its value belongs to Qt as well
            continue;
        }
        if (!inlineValue && listed(name, QtFlagOptions))
            continue;
        // Our own commands take two dashes only: one dash is Qt's way.
        const CommandOption *found = nullptr;
        // Both tables are searched in full; with distinct names the last match is the only one.
        for (const CommandOption &option : Commands) {
            if (arg[1] == '-' && name == option.name)
                found = &option;
        }
        for (const CommandOption &option : ReminderCommands) {
            if (arg[1] == '-' && name == option.name)
                found = &option;
        }
        // --at is in neither table, so it is handled before the unknown-option test; it may come
        // before or after --add.
        if (arg[1] == '-' && name == "at") {
            if (!inlineValue) {
                if (i + 1 >= argc)
                    return usage("option '--at' needs a value");
                value = argv[++i];
            }
            // A second --at is refused even when it repeats the same rule.
            if (at)
                return usage("give one --at RULE");
            at = true;
            command.rule = value;
            continue;
        }
        // '--yes=...' does not match here and then fails as unknown.
        if (arg[1] == '-' && name == "yes" && !inlineValue) {
            yes = true;
            continue;
        }
        // '--show=1' is unknown too: a command that takes no value refuses name=value.
        if (!found || (inlineValue && !found->takesValue))
            return usage("unknown option '" + arg + "'", arg);
        if (found->takesValue && !inlineValue) {
            // The next word is the value, whatever it looks like: a message
            // may well start with a dash.
            if (i + 1 >= argc)
                return usage("option '--" + name + "' needs a value");
            value = argv[++i];
        }
        // Checked after the value is read, so the error names both: '--next --add hi' reports
        // '--next' and '--add'.
        if (command.command != Command::None)
            return usage("give one command at a time, not '" + commandOption + "' and '--" + name + "'");
        command.command = found->command;
        command.value = value;
        commandOption = "--" + name;
        // --remind N RULE: the rule is the next word, whatever it looks like.
        if (found->command == Command::Remind) {
            // The rule is one word, so a rule with a space must be quoted: '--remind 3 "daily
            // 09:00"' gives value '3' and rule 'daily 09:00'.
            if (i + 1 >= argc)
                return usage("option '--remind' needs a message number and a rule");
            command.rule = argv[++i];
        }
    }
    if (help)
        return only(Action::Help);
    if (version)
        return only(Action::Version);
    // --yes with any other command, or with none, is a usage error, not ignored.
    if (yes && command.command != Command::Import && command.command != Command::Restore)
        return usage("--yes goes with --import and --restore");
    // An empty value can only come from '--export=' or an empty next word.
    if ((command.command == Command::Export || command.command == Command::Import) && command.value.empty())
        return usage("option '" + commandOption + "' needs a file name");
    // Standard input holds the list, so no answer can come from there.
    if (command.command == Command::Import && command.value == "-" && !yes)
        return usage("--import - reads the list from standard input and cannot ask: add --yes");
    // The same rule as --remind's number: 1 and up, digits only.
    if (command.command == Command::Restore && !isListNumber(command.value))
        return usage("option '--restore' needs the number of an earlier list, 1 for the newest");
    // NoteSize::parse decides which values are sizes; sizeProblem lists them in the message.
    if (command.command == Command::Size && !NoteSize::parse(QString::fromStdString(command.value)))
        return usage(sizeProblem(command.value));
    // Runs only when a reminder option is present. Its result replaces command, so a Usage
    // decision is returned as it is.
    if (at || command.command == Command::Remind || command.command == Command::Rotate) {
        command = checkedReminders(command, commandOption, at);
        if (command.action == Action::Usage)
            return command;
    }
    // No command, help or version gives the default-constructed Decision.
    if (command.command == Command::None)
        return {};
    // yes is copied only here, after every check has passed.
    command.action = Action::Command;
    command.yes = yes;
    return command;
}

// The limits, paths and exit statuses here are text only; nothing in this function enforces them,
// so they must be kept in step with the code that does.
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
           "Reminders: the note comes forward from the tray at a message's time.\n"
           "  --add TEXT --at RULE\n"
           "                   Add TEXT as the last message, with the reminder RULE.\n"
           "  --remind N RULE  Give message N the reminder RULE; off removes it.\n"
           "  --reminders      Print the messages that have a reminder, one a line, tab-\n"
           "                   separated: number, rule, next time (YYYY-MM-DD HH:MM, local\n"
           "                   time; the time it fell due and \"due\" while it waits) and\n"
           "                   the message.\n"
           "  --rotate EVERY   Show the next message every EVERY (15m, 1h, a number of\n"
           "                   minutes; 5s at least), or off.\n"
           "  RULE is one of: in 20m, 16:30, 2026-12-24 09:00, daily 09:00,\n"
           "  weekdays 09:00, weekly mon,thu 09:00, monthly 15 09:00, every 90m, off.\n"
           "\n"
           "With no note running, --add, --list, --export and the reminder commands work on\n"
           "the settings file itself, and the note shows the result when it next starts;\n"
           "--import, --backups and --restore always do. A running note follows its\n"
           "settings file: it shows what another program wrote there.\n"
           "\n"
           "Exit status: 0 when done, 1 when it failed (the reason on standard error),\n"
           "2 for a wrong command line (--restore without a list number, or a reminder\n"
           "rule that is not one, too).\n"
           "\n"
           "The running note answers on the session bus as io.notavo.Notavo, object\n"
           "/io/notavo/Notavo: methods Show, Hide, Toggle, Next, Previous, AddMessage,\n"
           "Messages, SetSize, SetReminder, Reminders and SetRotation, and the signals\n"
           "Changed and ReminderDue.\n"
           "\n"
           "Qt's own options work too, for example -platform xcb or -display :1.\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/Notavo/Notavo.conf (normally ~/.config/Notavo/Notavo.conf).\n"
           "Delete that file to start afresh. Earlier lists: $XDG_STATE_HOME/Notavo/lists\n"
           "(normally ~/.local/state/Notavo/lists), the last 20 different ones.\n";
}

std::string versionText()
{
    // The version macro is joined after the program name, with a final newline.
    return std::string("notavo ") + NOTAVO_VERSION + "\n";
}

std::string usageText(const std::string &problem)
{
    // The problem comes first after 'notavo: ', then a short synopsis; helpText holds the full
    // description.
    return "notavo: " + problem +
           "\n"
           "Usage: notavo [-h | --help] [-v | --version] [--show | --hide | --toggle | --next | --previous |\n"
           "              --add TEXT | --list | --export FILE | --import FILE [--yes] |\n"
           "              --backups | --restore N [--yes] | --add TEXT --at RULE |\n"
           "              --remind N RULE | --reminders | --rotate EVERY | --size PERCENT]\n";
}

} // namespace StartOptions
