#include "app/Commands.h"

#include "app/ArgumentText.h"
#include "app/NoteClient.h"
#include "fileio/AtomicFile.h"
#include "fileio/RegularFile.h"
#include "platform/SingleInstance.h"
#include "settings/EarlierLists.h"
#include "settings/MessageList.h"
#include "settings/NoteSize.h"
#include "settings/Reminders.h"
#include "settings/SettingsStore.h"

#include <QStringDecoder>

#include <cstdio>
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
    case Command::Size:
        return QStringLiteral("SetSize");
    case Command::Remind:
        return QStringLiteral("SetReminder");
    case Command::Reminders:
        return QStringLiteral("Reminders");
    case Command::Rotate:
        return QStringLiteral("SetRotation");
    case Command::Import:
    case Command::Backups:
    case Command::Restore:
    case Command::None:
        break;
    }
    return QString();
}

// The FILE of --export and --import, as the terminal gave it.
QString valueOf(const StartOptions::Decision &d)
{
    return QString::fromLocal8Bit(d.value.c_str());
}

// "-" stands for standard output and standard input.
bool isStandardStream(const QString &file)
{
    return file == QLatin1String("-");
}

QString nameOf(const QString &file)
{
    return isStandardStream(file) ? QStringLiteral("standard input") : file;
}

// A message as one line of --backups shows it: control characters and line
// breaks (which a hand-made file may hold) become spaces.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029))
            c = QLatin1Char(' ');
    }
    return text;
}

QString shownTime(const QDateTime &when)
{
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
    if (isStandardStream(file)) {
        const QByteArray text = asLines(items);
        if (std::fwrite(text.constData(), 1, size_t(text.size()), stdout) != size_t(text.size()) ||
            std::fflush(stdout) != 0)
            return fail(QStringLiteral("cannot write to standard output"));
        return 0;
    }
    QString error;
    if (!AtomicFile::write(file, asLines(items), &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(file, error));
    return 0;
}

// A list of 100 messages is far below this.
constexpr qint64 ImportLimit = 4 * 1024 * 1024;

// What a pipe or the terminal gives, up to its end.
RegularFile::Result readStandardInput()
{
    RegularFile::Result read;
    read.status = RegularFile::Status::Read;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        read.bytes.append(buffer, qsizetype(n));
        if (read.bytes.size() > ImportLimit) {
            read.status = RegularFile::Status::TooLarge;
            return read;
        }
    }
    if (std::ferror(stdin))
        read.status = RegularFile::Status::Failed;
    return read;
}

// The messages of a plain UTF-8 text file, one a line; empty lines are
// skipped, everything else is kept as it stands (leading spaces included).
int readLines(const QString &path, QStringList &items)
{
    const QString file = nameOf(path);
    // A FIFO or a device is refused: only standard input is read as a stream.
    const RegularFile::Result read =
        isStandardStream(path) ? readStandardInput() : RegularFile::read(path, ImportLimit);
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

bool confirmed(const QString &what, int before, int after)
{
    std::cerr << "Replace the " << before << " stored messages with the " << after << " of " << what.toStdString()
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

// One line for each earlier list, newest first:
//  1  2026-12-13 15:42:07    3 messages  Buy milk
int printEarlierLists()
{
    const QList<EarlierLists::Entry> lists = EarlierLists::list();
    const int width = int(QString::number(lists.size()).size());
    QByteArray text;
    for (int i = 0; i < lists.size(); ++i) {
        const EarlierLists::Entry &list = lists.at(i);
        const qsizetype count = list.items.size();
        QString line = QStringLiteral("%1  %2  %3 %4")
                           .arg(i + 1, width)
                           .arg(shownTime(list.when))
                           .arg(count, 3)
                           .arg(count == 1 ? QStringLiteral("message ") : QStringLiteral("messages"));
        if (count > 0)
            line += QStringLiteral("  ") + oneLine(list.items.first());
        text += line.toUtf8() + '\n';
    }
    std::cout << text.toStdString() << std::flush;
    return 0;
}

int restore(const std::string &number, bool yes)
{
    const QList<EarlierLists::Entry> lists = EarlierLists::list();
    bool ok = false;
    const int n = QString::fromStdString(number).toInt(&ok);
    if (lists.isEmpty())
        return fail(QStringLiteral("there are no earlier lists yet: each list the store replaces is kept"));
    if (!ok || n < 1 || n > lists.size())
        return fail(QStringLiteral("there is no earlier list %1; notavo --backups shows the %2 there are")
                        .arg(QString::fromStdString(number))
                        .arg(lists.size()));
    const EarlierLists::Entry &list = lists.at(n - 1);
    const QString what = QStringLiteral("earlier list %1 (%2)").arg(n).arg(shownTime(list.when));
    if (!yes && !confirmed(what, int(MessageList::read().size()), int(list.items.size())))
        return fail(QStringLiteral("nothing was restored"));
    // The store keeps the list it replaces as an earlier list; a running note
    // follows its file and shows the list put back.
    if (const MessageList::Problem p = MessageList::replace(list.items); p != MessageList::Problem::None)
        return fail(MessageList::describe(p));
    return 0;
}

// The note takes the size when it next starts.
int storeSize(const StartOptions::Decision &d)
{
    const std::optional<int> percent = NoteSize::parse(valueOf(d));
    QString why;
    if (!percent || !NoteSize::store(*percent, &why))
        return fail(why.isEmpty() ? QStringLiteral("the size could not be stored in %1").arg(SettingsStore::fileName())
                                  : why);
    return 0;
}

// The reminder commands ---------------------------------------------------

Reminder::Rule ruleOf(const StartOptions::Decision &d)
{
    // Checked as the command line was read.
    return Reminder::parse(QString::fromLocal8Bit(d.rule.c_str())).value_or(Reminder::Rule{});
}

// One line of --reminders: number, rule, next time (or the time it fell due
// and "due"), message.
QString reminderLine(int number, const QString &rule, const std::optional<QDateTime> &next, const QString &message)
{
    QString when = QStringLiteral("-");
    if (next) {
        when = next->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (*next <= QDateTime::currentDateTime())
            when += QStringLiteral(" due");
    }
    return QString::number(number) + QLatin1Char('\t') + rule + QLatin1Char('\t') + when + QLatin1Char('\t') +
           oneLine(message);
}

int printLines(const QStringList &lines)
{
    std::cout << asLines(lines).toStdString() << std::flush;
    return 0;
}

int noMessage(const StartOptions::Decision &d)
{
    return fail(QStringLiteral("there is no message %1; notavo --list shows the %2 there are")
                    .arg(QString::fromStdString(d.value))
                    .arg(MessageList::read().size()));
}

int reminderResult(const StartOptions::Decision &d, const Reminders::Result &result)
{
    if (result.problem == Reminders::Problem::NoMessage)
        return noMessage(d);
    if (result.problem == Reminders::Problem::Store)
        return fail(MessageList::describe(result.storeProblem));
    return 0;
}

// The reminder commands on the settings file, with no note running.
int remindersOnTheStore(const StartOptions::Decision &d, const QString &text)
{
    const QDateTime now = QDateTime::currentDateTime();
    switch (d.command) {
    case Command::Add:
        return reminderResult(d, Reminders::appendWith(text, ruleOf(d), now));
    case Command::Remind:
        return reminderResult(d, Reminders::set(QString::fromStdString(d.value).toInt(), ruleOf(d), now));
    case Command::Reminders: {
        if (const QString why = SettingsStore::problem(); !why.isEmpty())
            return fail(why);
        QStringList lines;
        for (const Reminders::Line &line : Reminders::linesFor(MessageList::read(), Reminders::load()))
            lines << reminderLine(line.number, Reminder::normalForm(line.entry.rule),
                                  Reminders::nextDue(line.entry, now), line.entry.message);
        return printLines(lines);
    }
    case Command::Rotate: {
        const std::optional<Rotation::Interval> every = Rotation::parse(QString::fromLocal8Bit(d.value.c_str()));
        if (!every || !Reminders::setRotation(*every))
            return fail(
                QStringLiteral("the rotation was not saved: %1 cannot be written").arg(SettingsStore::fileName()));
        return 0;
    }
    default:
        break;
    }
    return fail(QStringLiteral("no note answers on the session bus; is it running?"));
}

// --reminders from the running note: its reminders and its messages.
int printNoteReminders(const NoteClient::Reply &reply)
{
    const NoteClient::Reply messages = NoteClient::call(QStringLiteral("Messages"));
    if (messages.kind != NoteClient::Reply::Done)
        return fail(messages.error.isEmpty() ? QStringLiteral("the note did not send its messages") : messages.error);
    const QStringList items = messages.values.value(0).toStringList();
    QStringList lines;
    for (const QVariant &row : reply.values.value(0).toList()) {
        const QVariantList fields = row.toList();
        const int number = fields.value(0).toInt();
        const QString next = fields.value(2).toString();
        std::optional<QDateTime> when;
        if (!next.isEmpty())
            when = QDateTime::fromString(next, Qt::ISODate);
        lines << reminderLine(number, fields.value(1).toString(), when, items.value(number - 1));
    }
    return printLines(lines);
}

// --add TEXT --at RULE for the running note: the message, then its rule.
int addWithRuleToNote(const StartOptions::Decision &d, const NoteClient::Reply &added)
{
    if (added.kind == NoteClient::Reply::Failed)
        return fail(added.error);
    const int number = added.values.value(0).toInt();
    const NoteClient::Reply set =
        NoteClient::call(QStringLiteral("SetReminder"), {number, QString::fromLocal8Bit(d.rule.c_str())});
    if (set.kind != NoteClient::Reply::Done)
        return fail(set.error.isEmpty() ? QStringLiteral("the note did not take the reminder") : set.error);
    return 0;
}

// The commands the store can answer without a note.
int onTheStore(const StartOptions::Decision &d, const QString &text)
{
    const QString value = valueOf(d);
    switch (d.command) {
    case Command::Backups:
        return printEarlierLists();
    case Command::Restore:
        return restore(d.value, d.yes);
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
    case Command::Size:
        return storeSize(d);
    case Command::Remind:
    case Command::Reminders:
    case Command::Rotate:
        return remindersOnTheStore(d, text);
    case Command::Add: {
        if (!d.rule.empty())
            return remindersOnTheStore(d, text);
        // The note shows the new message when it next starts.
        const MessageList::Added added = MessageList::append(text, true);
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
    if (d.command == Command::Add && !d.rule.empty())
        return addWithRuleToNote(d, reply);
    if (reply.kind == NoteClient::Reply::Failed)
        return fail(reply.error);
    if (d.command == Command::Reminders)
        return printNoteReminders(reply);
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
    // No method for a whole new list, nor for the earlier ones: they go to
    // the files, and a running note follows its settings file.
    if (d.command == Command::Import || d.command == Command::Backups || d.command == Command::Restore)
        return {onTheStore(d, QString()), false};

    QString text;
    if (d.command == Command::Add) {
        // Bytes that are not text would be stored as replacement characters.
        const std::optional<QString> typed = ArgumentText::decode(d.value);
        if (!typed)
            return {
                fail(QStringLiteral("the text to add is not %1 text; nothing was added").arg(ArgumentText::charset())),
                false};
        text = *typed;
    }
    QVariantList arguments;
    if (d.command == Command::Add)
        arguments << text;
    if (d.command == Command::Size)
        arguments << NoteSize::parse(valueOf(d)).value_or(NoteSize::Normal);
    if (d.command == Command::Remind)
        arguments << QString::fromStdString(d.value).toInt() << QString::fromLocal8Bit(d.rule.c_str());
    if (d.command == Command::Rotate)
        arguments << QString::fromLocal8Bit(d.value.c_str());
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
    return {onTheStore(d, text), false};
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
