#pragma once

#include "app/StartOptions.h"

class SingleInstance;

// The command line's commands (--show, --add, --list, ...): sent to the
// running note over the session bus, or, with no note running, done on the
// settings store itself. Runs inside a QCoreApplication: no display needed.
namespace Commands {

struct Outcome
{
    int status = 0;         // the process's exit status
    bool startNote = false; // --show or --toggle with no note running
};

// With startNote set, instance holds the lock and the caller goes on to
// start the note.
Outcome run(const StartOptions::Decision &decision, SingleInstance &instance);

} // namespace Commands
