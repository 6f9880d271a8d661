#pragma once

#include <QString>

// The user's configuration folder by the XDG base directory rules:
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. Read at every
// call, so a test may move it.
namespace ConfigFolder {
QString path();
}
