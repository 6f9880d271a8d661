#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPoint>

#include <functional>

class QLabel;
class QSystemTrayIcon;

// The note's icon in the notification area. It only reports what the user
// asked for: restoreRequested on a click or double click, menuRequested on a
// context request.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    // Shows the picture of the image control as the icon.
    void setIcon(const QLabel *image);
    void setIcon(const QIcon &icon);
    void setToolTip(const QString &text);
    void hide();

    // Whether the desktop has a notification area right now. The icon shows
    // up by itself when a notification area appears later.
    static bool isAvailable();
    // Tests decide what isAvailable() answers; an empty probe asks the desktop.
    static void setAvailabilityProbe(std::function<bool()> probe);

signals:
    void restoreRequested();
    void menuRequested(const QPoint &globalPos);

private:
    QSystemTrayIcon *m_icon = nullptr;
    QElapsedTimer m_lastTrigger;
};
