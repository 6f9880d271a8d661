#include "help/frmHelp.h"

#include <QStatusBar>
#include <QTextBrowser>
#include <QUrl>

frmHelp::frmHelp(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Hulp"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(554, 449);
    Octl = new QTextBrowser(this);
    Octl->setObjectName(QStringLiteral("lblInfo"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
}

void frmHelp::Navigate(const QString &url) { Octl->setSource(QUrl::fromLocalFile(url)); }
