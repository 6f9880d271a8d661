#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>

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

    // Whether the desktop has a notification area right now.
    static bool isAvailable();

signals:
    void restoreRequested();
    void menuRequested(const QPoint &globalPos);

private:
    QSystemTrayIcon *m_icon = nullptr;
};
