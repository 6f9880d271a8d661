#pragma once

#include <QObject>

#include <memory>

// Whether the desktop offers a notification area that Qt's own tray icon draws
// into (on X11 a tray that embeds icon windows), and when that changes. It
// learns of changes by events from the window system, never by polling.
class TrayAreaWatch : public QObject
{
    Q_OBJECT

public:
    explicit TrayAreaWatch(QObject *parent = nullptr);
    ~TrayAreaWatch() override;

    bool present() const;

signals:
    void changed(bool present);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
