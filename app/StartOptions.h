#pragma once

#include <string>

// The note's own command line, read before any connection to the window
// system: --help and --version must answer without a display and without
// touching the settings. Qt's own options (-platform, -display, ...) pass
// through to the application object untouched.
namespace StartOptions {

enum class Action { Run, Help, Version, Usage, Command };

// What a command asks of the note (or of its store when no note runs).
enum class Command {
    None,
    Show,
    Hide,
    Toggle,
    Next,
    Previous,
    Add,
    List,
    Export,
    Import,
    Backups,
    Restore,
    Size, // the note's size in percent
    Remind,
    Reminders,
    Rotate
};

struct Decision
{
    Action action = Action::Run;
    std::string badOption; // the first option nobody knows, for Usage
    std::string problem;   // what is wrong with the command line, for Usage
    Command command = Command::None;
    // The TEXT of --add (bytes as given), the FILE of --export and --import
    // ("-" for standard output and input), the list number N of --restore
    // and --remind, the EVERY of --rotate, the PERCENT of --size.
    std::string value;
    // The RULE of --remind and of --add ... --at, checked.
    std::string rule;
    bool yes = false; // --import or --restore without asking
};

Decision parse(int argc, const char *const *argv);

std::string helpText();
std::string versionText();
// The short text for a wrong command line, saying what is wrong.
std::string usageText(const std::string &problem);

// On a Wayland session, asks for Qt's X11 platform (XWayland) unless the user
// chose a platform: the note must place itself, stay on top and shape its
// window, which Wayland does not allow its clients. Call before QApplication.
void preferX11OnWayland();

} // namespace StartOptions
