#include "app/Commands.h"

#include "app/NoteClient.h"
#include "fileio/AtomicFile.h"
#include "fileio/RegularFile.h"
#include "platform/SingleInstance.h"
#include "settings/MessageList.h"
#include "settings/SettingsStore.h"

#include <QStringDecoder>

#include <cstdlib>
#include <iostream>
#include <string>

namespace Commands {

namespace {

using StartOptions::Command;

// How long a command waits for a note that holds the lock but is not on the
// bus yet (one that is still starting).
constexpr int StartingNoteMs = 5000;

int fail(const QString &why)
{
    std::cerr << "notavo: " << why.toStdString() << std::endl;
    return 1;
}

QString methodFor(Command command)
{
    switch (command) {
    case Command::Show:
        return QStringLiteral("Show");
    case Command::Hide:
        return QStringLiteral("Hide");
    case Command::Toggle:
        return QStringLiteral("Toggle");
    case Command::Next:
        return QStringLiteral("Next");
    case Command::Previous:
        return QStringLiteral("Previous");
    case Command::Add:
        return QStringLiteral("AddMessage");
    case Command::List:
    case Command::Export:
        return QStringLiteral("Messages");
    case Command::Import:
    case Command::None:
        break;
    }
    return QString();
}

// The TEXT of --add or the FILE of --export and --import, as the terminal gave it.
QString valueOf(const StartOptions::Decision &d)
{
    return QString::fromLocal8Bit(d.value.c_str());
}

QByteArray asLines(const QStringList &items)
{
    QByteArray text;
    for (const QString &item : items)
        text += item.toUtf8() + '\n';
    return text;
}

int exportTo(const QString &file, const QStringList &items)
{
    QString error;
    if (!AtomicFile::write(file, asLines(items), &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(file, error));
    return 0;
}

// The messages of a plain UTF-8 text file, one a line; empty lines are
// skipped, everything else is kept as it stands (leading spaces included).
int readLines(const QString &file, QStringList &items)
{
    // A list of 100 messages is far below this; a FIFO or a device is refused.
    constexpr qint64 ImportLimit = 4 * 1024 * 1024;
    const RegularFile::Result read = RegularFile::read(file, ImportLimit);
    switch (read.status) {
    case RegularFile::Status::Read:
        break;
    case RegularFile::Status::Missing:
        return fail(QStringLiteral("cannot read %1: no such file").arg(file));
    case RegularFile::Status::NotRegular:
        return fail(QStringLiteral("cannot read %1: not a regular file").arg(file));
    case RegularFile::Status::TooLarge:
        return fail(QStringLiteral("%1 is too large for a list of messages; nothing was imported").arg(file));
    case RegularFile::Status::Failed:
        return fail(QStringLiteral("cannot read %1").arg(file));
    }
    const QByteArray &bytes = read.bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0'))
        return fail(QStringLiteral("%1 is not UTF-8 text; nothing was imported").arg(file));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            items << line;
    }
    if (items.size() > MessageList::MaxMessages)
        return fail(QStringLiteral("%1 holds %2 messages, and the note holds at most %3; nothing was imported")
                        .arg(file)
                        .arg(items.size())
                        .arg(MessageList::MaxMessages));
    for (const QString &item : items) {
        if (const MessageList::Problem p = MessageList::check(item); p != MessageList::Problem::None)
            return fail(QStringLiteral("%1: %2 Nothing was imported.").arg(file, MessageList::describe(p)));
    }
    return 0;
}

bool confirmed(const QString &file, int before, int after)
{
    std::cerr << "Replace the " << before << " stored messages with the " << after << " of " << file.toStdString()
              << "? [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        std::cerr << std::endl;
    const QString a = QString::fromStdString(answer).trimmed().toLower();
    return a == QLatin1String("y") || a == QLatin1String("yes");
}

int importFrom(const QString &file, bool yes)
{
    QStringList items;
    if (const int status = readLines(file, items))
        return status;
    if (!yes && !confirmed(file, int(MessageList::read().size()), int(items.size())))
        return fail(QStringLiteral("nothing was imported"));
    // A running note follows its file and shows the new list.
    if (const MessageList::Problem p = MessageList::replace(items); p != MessageList::Problem::None)
        return fail(MessageList::describe(p));
    return 0;
}

// The commands the store can answer without a note.
int onTheStore(const StartOptions::Decision &d)
{
    const QString value = valueOf(d);
    switch (d.command) {
    case Command::List:
    case Command::Export:
        // An empty list from a store that could not be read would be a lie.
        if (const QString why = SettingsStore::problem(); !why.isEmpty())
            return fail(why);
        if (d.command == Command::Export)
            return exportTo(value, MessageList::read());
        std::cout << asLines(MessageList::read()).toStdString() << std::flush;
        return 0;
    case Command::Import:
        return importFrom(value, d.yes);
    case Command::Add: {
        // The note shows the new message when it next starts.
        const MessageList::Added added = MessageList::append(value, true);
        if (added.problem != MessageList::Problem::None)
            return fail(MessageList::describe(added.problem));
        return 0;
    }
    default:
        break;
    }
    return fail(QStringLiteral("no note answers on the session bus; is it running?"));
}

int answered(const StartOptions::Decision &d, const NoteClient::Reply &reply)
{
    if (reply.kind == NoteClient::Reply::Failed)
        return fail(reply.error);
    // Hide and Toggle answer (done or shown, and why not).
    if ((d.command == Command::Hide || d.command == Command::Toggle) && reply.values.size() == 2) {
        const QString why = reply.values.at(1).toString();
        if (!why.isEmpty())
            return fail(why);
    }
    if (d.command == Command::List)
        std::cout << asLines(reply.values.value(0).toStringList()).toStdString() << std::flush;
    if (d.command == Command::Export)
        return exportTo(valueOf(d), reply.values.value(0).toStringList());
    return 0;
}

Outcome runCommand(const StartOptions::Decision &d, SingleInstance &instance)
{
    // No method for a whole new list: it goes to the store, and a running
    // note follows its file.
    if (d.command == Command::Import)
        return {importFrom(valueOf(d), d.yes), false};

    QVariantList arguments;
    if (d.command == Command::Add)
        arguments << valueOf(d);
    const QString method = methodFor(d.command);
    NoteClient::Reply reply = NoteClient::call(method, arguments);
    if (reply.kind == NoteClient::Reply::Done || reply.kind == NoteClient::Reply::Failed)
        return {answered(d, reply), false};

    if (d.command == Command::Show || d.command == Command::Toggle) {
        if (instance.acquire(SettingsStore::fileName()))
            return {0, true};
        // Another copy holds the lock: a note still on its way to the bus.
        if (NoteClient::waitForNote(StartingNoteMs)) {
            reply = NoteClient::call(method, arguments);
            if (reply.kind == NoteClient::Reply::Done || reply.kind == NoteClient::Reply::Failed)
                return {answered(d, reply), false};
        }
        return {fail(QStringLiteral("a note is running but does not answer on the session bus")), false};
    }
    return {onTheStore(d), false};
}

} // namespace

Outcome run(const StartOptions::Decision &d, SingleInstance &instance)
{
    // A command speaks in its own lines on standard error, one per failure.
    // Qt's bus library may warn as its connection closes, up to the very end
    // of the process, which scripts reading that line must not see.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
        if (type == QtFatalMsg)
            std::abort();
    });
    const Outcome outcome = runCommand(d, instance);
    if (outcome.startNote)
        qInstallMessageHandler(nullptr); // the note reports as it always has
    return outcome;
}

} // namespace Commands
