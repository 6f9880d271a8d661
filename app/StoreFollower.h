#pragma once

#include <QObject>

#include <memory>

class frmMain;

// Keeps the note in step with its settings file: when another program (the
// command line with no bus, a sync tool, a hand edit) changes the file, the
// note reads it again and shows the current message. Driven by file-system
// notifications, so an idle note is not woken.
namespace StoreFollower {

// The returned object follows the file for as long as it lives; null where
// the store is not a file.
std::unique_ptr<QObject> start(frmMain &note);

} // namespace StoreFollower
