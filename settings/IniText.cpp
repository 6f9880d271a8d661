#include "settings/IniText.h"

#include <QStringDecoder>

namespace IniText {

namespace {

// The escapes QSettings reads after a backslash, and what they stand for.
constexpr char EscapeCodes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                   {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= '0' && u <= '9')
        d = u - '0';
    else if (u >= 'a' && u <= 'f')
        d = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        d = u - 'A' + 10;
    return d < base ? d : -1;
}

QString decodeText(const QByteArray &bytes)
{
    // A value may begin with U+FEFF as typed: only the file's own BOM is not
    // text, and that is taken off before any value is read.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Backslash escapes as QSettings reads them. A backslash before anything else
// is kept with that character: QSettings never writes one, so it was typed.
QString unescape(QStringView body)
{
    QString out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c != QLatin1Char('\\') || i + 1 == body.size()) {
            out += c;
            continue;
        }
        const QChar e = body[i + 1];
        bool done = false;
        for (const auto &code : EscapeCodes) {
            if (e == QLatin1Char(code[0])) {
                out += QLatin1Char(code[1]);
                ++i;
                done = true;
                break;
            }
        }
        if (done)
            continue;
        const int base = e == QLatin1Char('x') ? 16 : (e >= QLatin1Char('0') && e <= QLatin1Char('7')) ? 8 : 0;
        qsizetype j = base == 16 ? i + 2 : i + 1;
        uint code = 0;
        const qsizetype first = j;
        while (base && j < body.size() && digitValue(body[j], base) >= 0)
            code = ((code * uint(base)) + uint(digitValue(body[j++], base))) & 0xFFFFFFu;
        if (base && j > first) {
            out += QChar(char16_t(code));
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// The quotes QSettings puts around a whole value: a first and a last
// character '"' with no unescaped '"' between them.
bool enclosedInQuotes(QStringView s)
{
    if (s.size() < 2 || s.front() != QLatin1Char('"') || s.back() != QLatin1Char('"'))
        return false;
    for (qsizetype i = 1; i < s.size() - 1; ++i) {
        if (s[i] == QLatin1Char('\\')) {
            if (++i == s.size() - 1)
                return false; // the closing quote is escaped
        } else if (s[i] == QLatin1Char('"')) {
            return false;
        }
    }
    return true;
}

// A line whose last backslash escapes its line end runs on into the next one.
bool continues(const QByteArray &content)
{
    qsizetype backslashes = 0;
    while (backslashes < content.size() && content.at(content.size() - 1 - backslashes) == '\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Bytes no text file holds and QSettings never writes as they are: a file
// with them is not a settings file. DEL is one QSettings writes raw.
bool holdsControlBytes(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\v' && u != '\f')
            return true;
    }
    return false;
}

// A line's content without its backslash-newline continuations. A lone
// backslash at the very end of the file continues into nothing, as it would
// once a line end follows it (every rewrite of the file gives its last line
// one).
QByteArray joined(const QByteArray &content)
{
    if (!content.contains('\\'))
        return content;
    QByteArray out;
    out.reserve(content.size());
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c == '\\' && i + 1 == content.size())
            break;
        if (c == '\\' && i + 1 < content.size()) {
            const char n = content.at(i + 1);
            if (n == '\n' || n == '\r') {
                ++i;
                if (i + 1 < content.size() && (content.at(i + 1) == '\n' || content.at(i + 1) == '\r') &&
                    content.at(i + 1) != n)
                    ++i;
                continue;
            }
            out += c;
            out += n;
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

ValueKind decodeValue(const QByteArray &raw, QString *text)
{
    qsizetype from = 0;
    qsizetype to = raw.size();
    while (from < to && isBlank(raw.at(from)))
        ++from;
    while (to > from && isBlank(raw.at(to - 1)))
        --to;
    const QString s = decodeText(raw.mid(from, to - from));
    QString out = enclosedInQuotes(s) ? unescape(QStringView(s).mid(1, s.size() - 2)) : unescape(s);

    if (out.startsWith(QLatin1String("@@"))) {
        out.remove(0, 1);
    } else if (out == QLatin1String("@Invalid()")) {
        return ValueKind::Absent;
    } else if (out.startsWith(QLatin1String("@Variant("))) {
        return ValueKind::Serialized;
    } else if (out.startsWith(QLatin1String("@String(")) && out.endsWith(QLatin1Char(')'))) {
        out = out.mid(8, out.size() - 9);
    } else if (out.startsWith(QLatin1String("@ByteArray(")) && out.endsWith(QLatin1Char(')'))) {
        const QString inner = out.mid(11, out.size() - 12);
        const QByteArray latin = inner.toLatin1();
        out = QString::fromLatin1(latin) == inner ? decodeText(latin) : inner;
    }
    *text = out;
    return ValueKind::Text;
}

QByteArray encodeValue(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    if (text.startsWith(QLatin1Char('@')))
        out += '@';
    bool quotes = text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    bool escapeHexDigit = false;
    const auto hexEscape = [&out, &escapeHexDigit](char16_t u) {
        out += "\\x";
        out += QByteArray::number(uint(u), 16);
        escapeHexDigit = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (escapeHexDigit && digitValue(QChar(u), 16) >= 0) {
            hexEscape(u);
            continue;
        }
        escapeHexDigit = false;
        switch (u) {
        case '\a':
            out += "\\a";
            continue;
        case '\b':
            out += "\\b";
            continue;
        case '\f':
            out += "\\f";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '\v':
            out += "\\v";
            continue;
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case ',':
        case ';':
            quotes = true;
            break;
        default:
            break;
        }
        // U+FEFF is written as an escape: QSettings would take it for a BOM
        // at the start of a value and drop it.
        if (u < 0x20 || u == 0x7F || u == 0xFEFF) {
            hexEscape(u);
        } else if (u < 0x80) {
            out += char(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QStringView(text).mid(i, 2).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(u)) {
            // Not a character on its own: UTF-8 has no bytes for it.
            hexEscape(u);
        } else {
            out += QStringView(text).mid(i, 1).toUtf8();
        }
    }
    return quotes ? '"' + out + '"' : out;
}

Document::Parse Document::parse(const QByteArray &bytes, Document *out)
{
    Document doc;
    qsizetype pos = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.m_bom = bytes.left(3);
        pos = 3;
    }
    if (holdsControlBytes(bytes))
        return Parse::Garbage;
    bool endKnown = false;
    QString section;
    const qsizetype n = bytes.size();
    while (pos < n) {
        // One line, with a backslash before the line end continuing it.
        qsizetype i = pos;
        while (i < n) {
            const char c = bytes.at(i);
            if (c == '\\' && i + 1 < n) {
                i += 2;
                continue;
            }
            if (c == '\n' || c == '\r')
                break;
            ++i;
        }
        Line line;
        line.content = bytes.mid(pos, i - pos);
        if (i < n)
            line.end = (bytes.at(i) == '\r' && i + 1 < n && bytes.at(i + 1) == '\n') ? QByteArray("\r\n")
                                                                                     : QByteArray(1, bytes.at(i));
        if (!endKnown && !line.end.isEmpty()) {
            doc.m_end = line.end;
            endKnown = true;
        }
        pos = i + line.end.size();

        const QByteArray trimmed = line.content.trimmed();
        if (trimmed.isEmpty()) {
            line.kind = Kind::Blank;
        } else if (trimmed.startsWith(';') || trimmed.startsWith('#')) {
            line.kind = Kind::Comment;
        } else if (trimmed.startsWith('[')) {
            const QByteArray inner = trimmed.mid(1, trimmed.size() - 2);
            if (!trimmed.endsWith(']') || trimmed.size() < 2 || inner.contains('[') || inner.contains(']'))
                return Parse::Garbage;
            section = decodeText(inner).trimmed();
            line.kind = Kind::Header;
        } else if (const qsizetype equals = line.content.indexOf('='); equals >= 0) {
            line.kind = Kind::Entry;
            line.key = decodeText(line.content.left(equals)).trimmed();
            QString text;
            switch (decodeValue(joined(line.content.mid(equals + 1)), &text)) {
            case ValueKind::Serialized:
                return Parse::SerializedObject;
            case ValueKind::Absent:
                break;
            case ValueKind::Text:
                line.value = text;
                break;
            }
        }
        line.section = section;
        doc.m_lines.append(line);
    }
    doc.reindex();
    *out = std::move(doc);
    return Parse::Ok;
}

void Document::reindex()
{
    m_last.clear();
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).kind == Kind::Entry)
            m_last.insert(index(m_lines.at(i).section, m_lines.at(i).key), i);
}

std::optional<QString> Document::value(const QString &section, const QString &key) const
{
    const auto it = m_last.constFind(index(section, key));
    return it == m_last.cend() ? std::nullopt : m_lines.at(*it).value;
}

Document::Line Document::entry(const QString &section, const QString &key, const QString &text) const
{
    Line line;
    line.content = key.toUtf8() + '=' + encodeValue(text);
    line.end = m_end;
    line.kind = Kind::Entry;
    line.section = section;
    line.key = key;
    line.value = text;
    return line;
}

void Document::set(const QString &section, const QString &key, const QString &text)
{
    if (const auto it = m_last.constFind(index(section, key)); it != m_last.cend()) {
        Line &line = m_lines[*it];
        const QByteArray end = line.end;
        line = entry(section, key, text);
        line.end = end;
        return;
    }
    // Under the last header of the section, after its last line that is not blank.
    qsizetype header = -1;
    for (qsizetype i = m_lines.size() - 1; i >= 0 && header < 0; --i)
        if (m_lines.at(i).kind == Kind::Header && m_lines.at(i).section == section)
            header = i;
    if (!m_lines.isEmpty() && m_lines.last().end.isEmpty())
        m_lines.last().end = m_end;
    // A new line after one that runs on would become part of it: an empty
    // line ends that one first.
    const auto endRunOn = [this](qsizetype at) {
        if (at == 0 || !continues(m_lines.at(at - 1).content))
            return at;
        Line blank;
        blank.kind = Kind::Blank;
        blank.end = m_end;
        blank.section = m_lines.at(at - 1).section;
        m_lines.insert(at, blank);
        return at + 1;
    };
    if (header < 0) {
        endRunOn(m_lines.size());
        if (!m_lines.isEmpty() && m_lines.last().kind != Kind::Blank) {
            Line blank;
            blank.kind = Kind::Blank;
            blank.end = m_end;
            blank.section = m_lines.last().section;
            m_lines.append(blank);
        }
        Line head;
        head.content = '[' + section.toUtf8() + ']';
        head.end = m_end;
        head.kind = Kind::Header;
        head.section = section;
        m_lines.append(head);
        m_lines.append(entry(section, key, text));
    } else {
        qsizetype at = header + 1;
        while (at < m_lines.size() && m_lines.at(at).kind != Kind::Header)
            ++at;
        while (at > header + 1 && m_lines.at(at - 1).kind == Kind::Blank)
            --at;
        at = endRunOn(at);
        m_lines.insert(at, entry(section, key, text));
    }
    reindex();
}

bool Document::remove(const QString &section, const QString &key)
{
    if (!m_last.contains(index(section, key)))
        return false;
    // Every line of the key, so that no earlier one comes back.
    m_lines.removeIf([&](const Line &l) { return l.kind == Kind::Entry && l.section == section && l.key == key; });
    reindex();
    return true;
}

QByteArray Document::bytes() const
{
    QByteArray out = m_bom;
    for (const Line &line : m_lines)
        out += line.content + line.end;
    return out;
}

} // namespace IniText
