#pragma once

#include <QTextBrowser>
#include <QVariantList>

// The HTML view of the help window. It shows local pages only: a link to any
// other scheme goes to the desktop (ExternalLinks), and resources a page names
// on another host are never fetched. It reports what the window follows as
// one generic event with a name and parameters: "StatusTextChange" with the
// link under the pointer, "TitleChange" with the title of each page loaded.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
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
    void reportStatus(const QString &text);
    void pageChanged();

    bool m_linkShown = false;
};
