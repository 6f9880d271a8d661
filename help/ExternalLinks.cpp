/*
 * Allows only http, https and mailto links. An allowed link goes to the opener set by setOpener,
 * or to QDesktopServices when none is set.
 */
#include "help/ExternalLinks.h"

#include <QDesktopServices>

namespace ExternalLinks {

namespace {
Opener &opener()
{
    // Created on first use. It stays empty until setOpener installs one.
    static Opener s_opener;
    return s_opener;
}
} // namespace

bool isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

bool open(const QUrl &url)
{
    if (!isAllowed(url))
        return false;
    // An empty std::function tests false, so setOpener with an empty Opener hands links back to
    // the desktop.
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

} // namespace ExternalLinks
