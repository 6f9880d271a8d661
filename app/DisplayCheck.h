#pragma once

#include <string>

// Without a display the toolkit would abort with a message about reinstalling
// the application. These turn that into one plain line on standard error and
// exit status 1.
namespace DisplayCheck {

// Before the application object: the line to print when it cannot possibly
// reach a display (no DISPLAY for X11, no Wayland plugin for Wayland), or ""
// when it may go ahead. Reads only the environment and the command line.
std::string problemBeforeStart(int argc, const char *const *argv);

// While the application object connects: keeps Qt's own messages back, and
// if it gives up, prints the one line and ends the process with status 1.
// done() hands the messages kept back to the usual output.
class Guard
{
public:
    Guard(int argc, const char *const *argv);
    ~Guard();
    void done();

    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
};

} // namespace DisplayCheck
