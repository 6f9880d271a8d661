#pragma once

#include <QTextBrowser>
#include <QVariantList>

// The HTML view of the help window. It shows local pages only: a web or mail
// link goes to the desktop (ExternalLinks), any other scheme does nothing, and
// resources a page names on another host are never fetched. A local file is
// read only when it is a regular file of at most MaxFileBytes; anything else
// shows as a page that could not be opened. It reports what the window follows as
// one generic event with a name and parameters: "StatusTextChange" with the
// link under the pointer, "TitleChange" with the title of each page loaded.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    // Far above any help page or picture, far below what would fill the memory.
    static constexpr qint64 MaxFileBytes = qint64(16) << 20;

    explicit HelpBrowser(QWidget *parent = nullptr);

    // Pages and the resources they use come from the local file system or the
    // program's own resources.
    static bool isLocal(const QUrl &url);

    QVariant loadResource(int type, const QUrl &name) override;

signals:
    void objectEvent(const QString &eventName, const QVariantList &parameters);

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    // The local file behind a page or resource name; empty for the program's
    // own resources.
    QString localFile(const QUrl &name) const;
    void reportStatus(const QString &text);
    void pageChanged();

    bool m_linkShown = false;
};
