#include "help/ExternalLinks.h"

#include <QDesktopServices>

namespace ExternalLinks {

namespace {
Opener &opener()
{
    static Opener s_opener;
    return s_opener;
}
} // namespace

bool open(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

} // namespace ExternalLinks
