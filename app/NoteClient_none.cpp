#include "app/NoteClient.h"

// Without a session bus the command line works on the store alone.
namespace NoteClient {

Reply call(const QString &, const QVariantList &)
{
    return {Reply::NoBus, {}, {}, {}};
}

bool waitForNote(int)
{
    return false;
}

} // namespace NoteClient
