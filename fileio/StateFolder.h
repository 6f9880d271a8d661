#pragma once

#include <QString>

// The user's state folder by the XDG base directory rules: $XDG_STATE_HOME
// when it is an absolute path, else ~/.local/state. Read at every call, so a
// test may move it. What the program keeps between runs that is not a
// setting (earlier lists, locks for shared folders) lives below it.
namespace StateFolder {
QString path();
}
