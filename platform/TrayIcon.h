#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class StatusNotifier;
class TrayAreaWatch;

// The note's icon in the notification area. It only reports what the user
// asked for: restoreRequested on a click, a double click or a middle click,
// menuRequested on a context request.
//
// Once shown, it follows the desktop's trays by their events: a tray that
// speaks StatusNotifierItem on the session bus gets the item (with the menu
// exported, for trays that draw menus themselves); otherwise an embedding tray
// gets the toolkit's icon. A tray that starts later gets the icon then, and
// availabilityChanged tells when the last tray went or a first one came.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    void setIcon(const QIcon &icon);
    void setToolTip(const QString &text);
    // The menu a tray shows when it draws the menu itself.
    void setMenu(QMenu *menu);
    void show();
    // Takes the icon out of the tray; asked from inside the icon's own event,
    // it goes once that event has returned.
    void hide();

    // Whether the desktop has a notification area right now.
    static bool isAvailable();
    // Tests decide what isAvailable() answers; an empty probe asks the desktop.
    static void setAvailabilityProbe(std::function<bool()> probe);

signals:
    void restoreRequested();
    void menuRequested(const QPoint &globalPos);
    void availabilityChanged(bool available);

private:
    bool available() const;
    void update();
    void createToolkitIcon();
    void onToolkitActivated(int reason);

    TrayAreaWatch *m_area = nullptr;
    StatusNotifier *m_notifier = nullptr;
    QPointer<QSystemTrayIcon> m_icon;
    QIcon m_picture;
    QString m_toolTip;
    bool m_shown = false;
    bool m_wasAvailable = false;
    int m_inIconEvent = 0;
    bool m_updateAfterEvent = false;
    QElapsedTimer m_lastTrigger;
};
