#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The INI text of the settings file, read as the user's text and written so
// that QSettings reads it back exactly.
//
// Reading follows what QSettings wrote (quoted values, backslash escapes,
// \xNNNN, octal codes, a doubled leading @), but takes a hand-written value
// as it stands: unquoted commas and semicolons are text, a quote that does
// not enclose the whole value is text, and bytes that are not UTF-8 are
// Latin-1. The document keeps every line it does not change, so a rewrite
// touches only the keys the program changed.
namespace IniText {

// A value as stored: the text, or nothing for the absent value Qt writes as
// @Invalid(). Serialized objects (@Variant) are not text at all.
enum class ValueKind { Text, Absent, Serialized };
ValueKind decodeValue(const QByteArray &raw, QString *text);
QByteArray encodeValue(const QString &text);

class Document
{
public:
    enum class Parse {
        Ok,
        Garbage,         // control bytes, a broken section line: not a settings file
        SerializedObject // a value Qt would decode as an object, not text
    };
    static Parse parse(const QByteArray &bytes, Document *out);

    std::optional<QString> value(const QString &section, const QString &key) const;
    void set(const QString &section, const QString &key, const QString &text);
    // False when the key was not there.
    bool remove(const QString &section, const QString &key);
    QByteArray bytes() const;

private:
    enum class Kind { Blank, Comment, Header, Entry, Other };
    struct Line
    {
        QByteArray content; // without its line end; continuations included
        QByteArray end;     // "\n", "\r\n", "\r" or nothing at the end of the file
        Kind kind = Kind::Other;
        QString section; // of a header, and of the entries under it
        QString key;
        std::optional<QString> value;
    };
    static QString index(const QString &section, const QString &key) { return section + QLatin1Char('\n') + key; }
    void reindex();
    Line entry(const QString &section, const QString &key, const QString &text) const;

    QByteArray m_bom;
    QByteArray m_end = "\n";
    QList<Line> m_lines;
    QHash<QString, qsizetype> m_last; // the line that holds each key's value
};

} // namespace IniText
