#include "help/HelpBrowser.h"

#include "fileio/RegularFile.h"
#include "help/ExternalLinks.h"

#include <QFileInfo>

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // Links are followed here, not by QTextBrowser, which would hand some
    // of them to the desktop by itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { setSource(url); });

    connect(this, qOverload<const QUrl &>(&QTextBrowser::highlighted), this, [this](const QUrl &url) {
        reportStatus(url.isEmpty() ? QString() : url.toDisplayString(QUrl::PreferLocalFile));
    });
    connect(this, &QTextBrowser::sourceChanged, this, &HelpBrowser::pageChanged);
}

bool HelpBrowser::isLocal(const QUrl &url)
{
    return url.isRelative() || url.isLocalFile() || url.scheme() == QLatin1String("qrc");
}

void HelpBrowser::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    if (!isLocal(name)) {
        ExternalLinks::open(name);
        return;
    }
    QTextBrowser::doSetSource(name, type);
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Pictures or style sheets on another host would tell it who reads
    // which page: they stay away.
    if (!isLocal(name))
        return {};
    const QString file = localFile(name);
    QVariant data;
    if (file.isEmpty()) {
        data = QTextBrowser::loadResource(type, name);
    } else if (RegularFile::Result read = RegularFile::read(file, MaxFileBytes);
               read.status == RegularFile::Status::Read) {
        // Read here, not by QTextBrowser: it would wait for ever on a FIFO
        // and read /dev/zero until the memory runs out.
        data = read.bytes;
    }
    if (type == QTextDocument::HtmlResource && !data.isValid()) {
        const QString path = name.isLocalFile() ? name.toLocalFile() : name.toString();
        data = QStringLiteral("<html><head><title>Page not found</title></head><body>"
                              "<h3>Page not found</h3><p>This help page could not be opened:</p>"
                              "<p><tt>%1</tt></p></body></html>")
                   .arg(path.toHtmlEscaped());
    }
    return data;
}

QString HelpBrowser::localFile(const QUrl &name) const
{
    if (name.scheme() == QLatin1String("qrc"))
        return QString();
    // Pages and pictures come resolved against the page; a name that is still
    // relative is taken from the page's folder.
    const QUrl url = name.isRelative() && source().isLocalFile() ? source().resolved(name) : name;
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

void HelpBrowser::reportStatus(const QString &text)
{
    m_linkShown = !text.isEmpty();
    emit objectEvent(QStringLiteral("StatusTextChange"), {text});
}

void HelpBrowser::pageChanged()
{
    // The link that was under the pointer belonged to the page that went.
    if (m_linkShown)
        reportStatus(QString());
    QString title = documentTitle();
    if (title.isEmpty())
        title = QFileInfo(source().path()).fileName();
    emit objectEvent(QStringLiteral("TitleChange"), {title});
}
