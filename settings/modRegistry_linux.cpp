#include "settings/modRegistry.h"

#include "fileio/AtomicFile.h"
#include "fileio/RegularFile.h"
#include "settings/ConfigFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

// On Linux the program starts at logon through a per-user XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/Notavo.desktop. Leaving keeps the entry and marks
// it Hidden=true, the desktop's way of switching an autostart entry off.
namespace modRegistry {

namespace {

const QString EntryGroup = QStringLiteral("[Desktop Entry]");

// An entry is a few hundred bytes; anything much larger is not ours.
constexpr qint64 EntryLimit = 64 * 1024;

// Read at every call: the user's configuration folder may move between calls (tests do this).
QString autostartFolder()
{
    return ConfigFolder::path() + QStringLiteral("/autostart");
}

QString entryPath()
{
    return autostartFolder() + QStringLiteral("/Notavo.desktop");
}

// The escapes of a string value: backslash, newline, tab, carriage return, and
// \s for spaces at either end, which readers would otherwise trim.
QString escapeString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    int lead = 0;
    while (lead < out.size() && out.at(lead) == QLatin1Char(' '))
        ++lead;
    int trail = 0;
    while (trail < out.size() - lead && out.at(out.size() - 1 - trail) == QLatin1Char(' '))
        ++trail;
    return QStringLiteral("\\s").repeated(lead) + out.mid(lead, out.size() - lead - trail) +
           QStringLiteral("\\s").repeated(trail);
}

// One quoted Exec argument: inside double quotes, " ` $ and \ take a backslash,
// a literal % is written %%, and then the whole value gets the string escapes
// (which is why a backslash in the path ends up as four in the file).
QString execArgument(const QString &path)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeString(quoted);
}

bool isKey(const QString &line, QLatin1String key);

// The entry as it is now, when there is one that this program may rewrite:
// a regular file (not a link to somewhere else) that is this program's own
// desktop entry. Anything else at that place belongs to the user.
std::optional<QByteArray> ownEntry(bool *absent)
{
    *absent = false;
    switch (RegularFile::kindOf(entryPath())) {
    case RegularFile::Kind::None:
        *absent = true;
        return QByteArray();
    case RegularFile::Kind::Regular:
        break;
    case RegularFile::Kind::Symlink:
    case RegularFile::Kind::Other:
        return std::nullopt;
    }
    const RegularFile::Result read = RegularFile::read(entryPath(), EntryLimit);
    if (read.status != RegularFile::Status::Read)
        return std::nullopt;
    bool inGroup = false;
    bool named = false;
    bool application = false;
    for (const QString &line : QString::fromUtf8(read.bytes).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')))
            inGroup = trimmed == EntryGroup;
        else if (inGroup && isKey(trimmed, QLatin1String("Name")))
            named = named || trimmed.section(QLatin1Char('='), 1).trimmed() == QLatin1String("Notavo");
        else if (inGroup && isKey(trimmed, QLatin1String("Type")))
            application = trimmed.section(QLatin1Char('='), 1).trimmed() == QLatin1String("Application");
    }
    if (!named || !application)
        return std::nullopt;
    return read.bytes;
}

bool writeEntry(const QString &text)
{
    if (!QDir().mkpath(autostartFolder()))
        return false;
    bool absent = false;
    const std::optional<QByteArray> current = ownEntry(&absent);
    if (!current)
        return false;
    const QByteArray bytes = text.toUtf8();
    // Most starts find the entry as it should be: skip the rewrite and its
    // flush to disk, which would come before the note first shows.
    if (!absent && *current == bytes)
        return true;
    return AtomicFile::write(entryPath(), bytes);
}

bool isKey(const QString &line, QLatin1String key)
{
    if (!line.startsWith(key))
        return false;
    const QString rest = line.mid(key.size()).trimmed();
    return rest.startsWith(QLatin1Char('='));
}

} // namespace

void RegisterAutostart(const std::string &path)
{
    const QString program = QString::fromStdString(path);
    const QString folder = QFileInfo(program).absolutePath();
    // Written whole at every start, so a Hidden=true left by leaving goes away.
    // Path= makes the program's folder the current one, where its sounds are;
    // TryExec= lets the session skip the entry once the program is removed.
    const QString entry = EntryGroup + QLatin1Char('\n') +
                          QStringLiteral("Type=Application\n"
                                         "Name=Notavo\n") +
                          QStringLiteral("Exec=") + execArgument(program) + QLatin1Char('\n') +
                          QStringLiteral("TryExec=") + escapeString(program) + QLatin1Char('\n') +
                          QStringLiteral("Path=") + escapeString(folder) + QLatin1Char('\n') +
                          QStringLiteral("Icon=notavo\n"
                                         "X-GNOME-Autostart-enabled=true\n");
    writeEntry(entry);
}

void ClearAutostart()
{
    bool absent = false;
    const std::optional<QByteArray> current = ownEntry(&absent);
    if (!current || absent)
        return;
    QStringList lines = QString::fromUtf8(*current).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    // Keep everything the entry holds; only its Hidden key becomes true.
    int group = 0;
    while (group < lines.size() && lines.at(group).trimmed() != EntryGroup)
        ++group;
    if (group == lines.size())
        return;
    int end = group + 1;
    while (end < lines.size() && !lines.at(end).startsWith(QLatin1Char('[')))
        ++end;
    for (int i = end - 1; i > group; --i) {
        if (isKey(lines.at(i), QLatin1String("Hidden"))) {
            lines.removeAt(i);
            --end;
        }
    }
    while (end > group + 1 && lines.at(end - 1).trimmed().isEmpty())
        --end;
    lines.insert(end, QStringLiteral("Hidden=true"));
    writeEntry(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

} // namespace modRegistry
