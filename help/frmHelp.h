#pragma once

#include <QVariantList>
#include <QWidget>

class HelpBrowser;
class QStatusBar;

// The help window: local HTML pages above a status bar. The status bar shows
// the link under the pointer, the caption the title of the page; the title
// "CMD_NOLONGERUSE" asks for the leave command.
class frmHelp : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ClientWidth = 554;
    static constexpr int ClientHeight = 449;
    static constexpr int StatusBarHeight = 17;

    explicit frmHelp(QWidget *parent = nullptr);

    // Loads a page: a full local path (a file: URL is taken as well).
    void Navigate(const QString &url);

    QStatusBar *StatusBar1 = nullptr;
    HelpBrowser *Octl = nullptr; // object name "lblInfo"

signals:
    // A page set its title to "CMD_NOLONGERUSE".
    void leaveRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Every event of the view arrives here, by name.
    void Octl_ObjectEvent(const QString &eventName, const QVariantList &parameters);
    void SetStatusText(const QString &text);
    void SetHelpTitle(const QString &text);
};
