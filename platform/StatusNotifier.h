#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

class QIcon;
class QMenu;

// The note's item for trays that speak the StatusNotifierItem protocol on the
// session bus (KDE Plasma, XFCE's status tray, GNOME with an extension). It
// watches for a StatusNotifierWatcher with a registered host, publishes the
// item while asked to and a host is there, and exports the pop-up menu so
// trays that draw menus themselves show the note's own entries.
//
// Calls from the tray return at once; what they ask for follows from the
// event loop, so a modal menu or question never holds up the tray.
class StatusNotifier : public QObject
{
    Q_OBJECT

public:
    explicit StatusNotifier(QObject *parent = nullptr);
    ~StatusNotifier() override;

    // Starts watching the session bus; hostChanged() tells what was found.
    void watch();
    // Whether the bus has answered (or there is no bus): until then a host
    // may still turn up.
    bool answered() const;
    bool hostPresent() const;

    void setIcon(const QIcon &icon);
    void setToolTip(const QString &text);
    void setMenu(QMenu *menu);
    // Publishes the item (registers it with the watcher) or withdraws it.
    void setPublished(bool published);
    bool published() const;

signals:
    void hostChanged();
    void activateRequested();
    // at: where the tray wants the menu, or (0, 0) when it did not say.
    void menuRequested(const QPoint &at);

private:
    void registerWhenReady();
    void closeItemConnection();

    struct Private;
    std::unique_ptr<Private> d;
};
