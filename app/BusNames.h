#pragma once

#include <QString>

// Where the running note answers on the user's session bus.
namespace BusNames {

inline QString service()
{
    return QStringLiteral("io.notavo.Notavo");
}
inline QString path()
{
    return QStringLiteral("/io/notavo/Notavo");
}
inline QString interface()
{
    return service();
}

// Named errors the note replies with, under the interface's name; their
// message is a plain sentence.
inline QString error(const char *name)
{
    return interface() + QStringLiteral(".Error.") + QLatin1String(name);
}
inline QString errorListFull()
{
    return error("ListFull");
}
inline QString errorInvalidMessage()
{
    return error("InvalidMessage");
}
inline QString errorNotSaved()
{
    return error("NotSaved");
}
inline QString errorBusy()
{
    return error("Busy");
}
// A reminder rule or a rotation that is not one, or no message with that number.
inline QString errorInvalidReminder()
{
    return error("InvalidReminder");
}

} // namespace BusNames
