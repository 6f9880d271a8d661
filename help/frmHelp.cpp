/*
 * Builds the help window: a HelpBrowser above a status bar of fixed height, centred on the primary
 * screen's available area. Navigate turns a path or URL into the browser's source. Every event the
 * browser reports comes back by name through Octl_ObjectEvent, which sends it to the status bar or
 * the window caption. resizeEvent puts the status bar along the bottom and gives the browser the
 * rest of the window.
 */
#include "help/frmHelp.h"

#include "assets/Assets.h"
#include "help/HelpBrowser.h"
#include "platform/Module1.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

frmHelp::frmHelp(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Hulp"));
    setWindowIcon(Assets::helpIcon());
    // Closing the window destroys the object, so a pointer kept to it is only good until then.
    setAttribute(Qt::WA_DeleteOnClose);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(StatusBarHeight);

    Octl = new HelpBrowser(this);
    Octl->setObjectName(QStringLiteral("lblInfo"));
    Octl->setGeometry(10, 10, 200, 200);
    Octl->show();
    connect(Octl, &HelpBrowser::objectEvent, this, &frmHelp::Octl_ObjectEvent);

    const QSize client(ClientWidth, ClientHeight);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window only takes the client size, and the window system
    // chooses where it appears.
    if (screen)
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, client, screen->availableGeometry()));
    else
        resize(client);
}

void frmHelp::Navigate(const QString &url)
{
    const QUrl asUrl(url);
    // A drive letter ("C:") is no scheme.
    const bool hasScheme = asUrl.scheme().size() > 1 && !QDir::isAbsolutePath(url);
    // Example: "qrc:/help/index.html" keeps its scheme, and "C:/help/x.htm" has a one-letter
    // scheme that is not taken as one. A relative name such as "help/x.htm" becomes a file URL
    // under the current folder.
    Octl->setSource(hasScheme ? asUrl : QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath()));
}

void frmHelp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    StatusBar1->setGeometry(0, height() - StatusBarHeight, width(), StatusBarHeight);
    if (!Octl)
        return;
    // Never less than one pixel high, however small the window gets.
    Octl->setGeometry(0, 0, width(), Module1::LargerOf(height() - StatusBar1->height(), 1));
}

void frmHelp::Octl_ObjectEvent(const QString &eventName, const QVariantList &parameters)
{
    // Names are compared in lower case, so any spelling of the case matches. An event without
    // parameters passes empty text.
    const QString name = eventName.toLower();
    const QString first = parameters.isEmpty() ? QString() : parameters.first().toString();
    if (name == QLatin1String("statustextchange"))
        SetStatusText(first);
    else if (name == QLatin1String("titlechange"))
        SetHelpTitle(first);
}

void frmHelp::SetStatusText(const QString &text)
{
    // A text starting with '@' changes nothing, and the message shown before it stays.
    if (text.startsWith(QLatin1Char('@')))
        return;
    StatusBar1->showMessage(text);
}

void frmHelp::SetHelpTitle(const QString &text)
{
    setWindowTitle(text);
    // The caption is set to the text before the signal goes out, even for this command title.
    if (text == QLatin1String("CMD_NOLONGERUSE"))
        emit leaveRequested();
}
