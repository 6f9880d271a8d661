#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Keeps the note in step with its settings file: when another program (the
// command line with no bus, a sync tool, a hand edit) changes the file, the
// store is read again and changed() called, for the note to show what the
// file holds. Driven by file-system notifications, so an idle note is not
// woken.
namespace StoreFollower {

// The returned object follows the file for as long as it lives; null where
// the store is not a file.
std::unique_ptr<QObject> start(std::function<void()> changed);

} // namespace StoreFollower
