/*
 * Decodes command-line argument bytes with Qt's stateless string decoders, either in the system
 * code page or in a named character set, and names that code page for messages to the user; any
 * decoding error gives no text at all.
 */
#include "app/ArgumentText.h"

#include <QStringDecoder>

namespace ArgumentText {

std::optional<QString> decode(const std::string &bytes, const char *charset)
{
    QStringDecoder decoder(charset, QStringDecoder::Flag::Stateless);
    // A character set name that Qt does not know falls back to the system code page instead of
    // refusing the argument.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The arguments come in the system's code page.
std::optional<QString> decode(const std::string &bytes)
{
    QStringDecoder system(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    QString text = system.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (system.hasError())
        return std::nullopt;
    return text;
}

QString charset()
{
    return QStringLiteral("the system's code page");
}

} // namespace ArgumentText
