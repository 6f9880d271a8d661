#pragma once

#include <QString>
#include <QVariantList>

// Calls on the running note over the user's session bus, for the command line.
namespace NoteClient {

struct Reply
{
    enum Kind {
        Done,       // the note answered; values hold its reply (arrays and structures as QVariantLists)
        NoBus,      // no session bus to ask
        NotRunning, // nobody answers for the note on the bus
        Failed,     // the note (or the bus) refused; error says why
    };
    Kind kind = NoBus;
    QVariantList values;
    QString errorName;
    QString error;
};

Reply call(const QString &method, const QVariantList &arguments = {});

// Waits up to timeoutMs for the note to answer on the bus (a note that is
// still starting); true once it does.
bool waitForNote(int timeoutMs);

} // namespace NoteClient
