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
    return QStringLiteral("io.notavo.Notavo");
}

// Named errors the note replies with; their message is a plain sentence.
inline QString errorListFull()
{
    return QStringLiteral("io.notavo.Notavo.Error.ListFull");
}
inline QString errorInvalidMessage()
{
    return QStringLiteral("io.notavo.Notavo.Error.InvalidMessage");
}
inline QString errorNotSaved()
{
    return QStringLiteral("io.notavo.Notavo.Error.NotSaved");
}
inline QString errorBusy()
{
    return QStringLiteral("io.notavo.Notavo.Error.Busy");
}

} // namespace BusNames
