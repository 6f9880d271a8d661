#pragma once

#include <QWidget>

class QStatusBar;
class QTextBrowser;

// The help window: local HTML pages above a status bar. The caption follows
// the page's title; the title "CMD_NOLONGERUSE" asks for the leave command.
class frmHelp : public QWidget
{
    Q_OBJECT

public:
    explicit frmHelp(QWidget *parent = nullptr);

    void Navigate(const QString &url);

    QStatusBar *StatusBar1 = nullptr;
    QTextBrowser *Octl = nullptr;

signals:
    // A page set its title to "CMD_NOLONGERUSE".
    void leaveRequested();
};
