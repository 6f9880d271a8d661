#include "app/ArgumentText.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace ArgumentText {

namespace {

// The character set of the user's locale, as the C library names it.
QByteArray localeCharset()
{
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (!user)
        return QByteArrayLiteral("ANSI_X3.4-1968"); // a locale that does not exist is the C locale
    const QByteArray name = ::nl_langinfo_l(CODESET, user);
    ::freelocale(user);
    return name;
}

// UTF-8, or the plain ASCII of the C locale, which is taken as UTF-8.
bool readsAsUtf8(const QByteArray &charset)
{
    QByteArray name = charset.toUpper();
    name.replace('-', QByteArray()).replace('_', QByteArray());
    return name == "UTF8" || name == "ANSIX3.41968" || name == "ASCII" || name == "USASCII" || name.isEmpty();
}

std::optional<QString> fromUtf8(const std::string &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> decode(const std::string &bytes, const char *charset)
{
    if (readsAsUtf8(charset))
        return fromUtf8(bytes);
    const iconv_t cd = ::iconv_open("UTF-8", charset);
    if (cd == iconv_t(-1))
        return fromUtf8(bytes); // a character set the C library cannot read: UTF-8 is the best guess
    // A byte becomes at most four in UTF-8; a shift sequence at the end may add a few.
    std::string out(bytes.size() * 4 + 16, '\0');
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *to = out.data();
    size_t toLeft = out.size();
    const bool done = ::iconv(cd, &in, &inLeft, &to, &toLeft) != size_t(-1) &&
                      ::iconv(cd, nullptr, nullptr, &to, &toLeft) != size_t(-1);
    ::iconv_close(cd);
    if (!done || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - toLeft);
    return fromUtf8(out);
}

std::optional<QString> decode(const std::string &bytes)
{
    return decode(bytes, localeCharset().constData());
}

QString charset()
{
    const QByteArray name = localeCharset();
    return readsAsUtf8(name) ? QStringLiteral("UTF-8") : QString::fromLatin1(name);
}

} // namespace ArgumentText
