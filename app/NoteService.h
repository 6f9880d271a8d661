#pragma once

#include <QObject>

#include <memory>

class frmMain;

// The running note on the user's session bus (service io.notavo.Notavo,
// object /io/notavo/Notavo): Show, Hide, Toggle, Next, Previous, AddMessage,
// Messages, SetSize and the signal Changed. Nothing listens anywhere else.
namespace NoteService {

// Registers the note; the returned object keeps it on the bus. Null when
// there is no bus, or the name is taken.
std::unique_ptr<QObject> start(frmMain &note);

} // namespace NoteService
