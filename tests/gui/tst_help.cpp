/*
 * Drives the help window through Qt Test: its fixed layout, how the browser view refits on resize
 * and restore, how browser events set the status bar and the caption, and how links and paths are
 * dealt with. initTestCase gives ExternalLinks an opener that only appends each URL to m_opened,
 * and init empties that list, so each test checks the list instead of a real desktop handler. A
 * loopback Listener gives web links a live port, so any request the viewer made would show up as a
 * waiting connection. Shipped pages are found under the data folder set at start-up.
 */
#include "LinkClick.h"
#include "help/ExternalLinks.h"
#include "help/HelpBrowser.h"
#include "help/frmHelp.h"
#include "platform/Module1.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A listening socket on the loopback interface that nobody should ever call.
class Listener
{
public:
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~Listener()
    {
        // m_fd is -1 only when socket() itself failed; a descriptor whose bind or listen failed is
        // still closed here.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }
    // Whether a connection is waiting to be accepted.
    bool wasCalled() const
    {
        // A zero timeout makes poll return at once. POLLIN on a listening socket means a
        // connection waits in the backlog of 8, so a connect from the viewer counts even though it
        // is never accepted.
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Builds the path of a shipped page, such as help/index.htm under the folder given to
// ProgramFolder::setPath.
QString page(const QString &name)
{
    return ProgramFolder::file(QStringLiteral("help/") + name);
}

// QVERIFY returns only from this void helper, so on a failed open the calling test goes on running
// while the failure is still recorded. The file is closed when f leaves scope, before the caller
// reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A help window on the test's stack: closing it must not delete it.
class HelpWindow : public frmHelp
{
public:
    // frmHelp sets WA_DeleteOnClose, as windowLayout checks; clearing it stops a close from
    // deleting an object that lives on the stack.
    HelpWindow() { setAttribute(Qt::WA_DeleteOnClose, false); }
};

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private:
    // The URLs handed to the opener, in the order they came.
    QList<QUrl> m_opened;

private slots:
    void initTestCase()
    {
        // NOTAVO_DATA_DIR is a build-time string macro naming the folder that holds help/.
        ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR));
        // Returning true reports the URL as opened, although nothing is opened.
        ExternalLinks::setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }

    void init() { m_opened.clear(); }

    // The fresh window is 554 by 449, with a 17-pixel status bar along the bottom, so the view
    // takes the 432 rows above it.
    void windowLayout()
    {
        frmHelp w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Hulp"));
        QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
        // The default is checked first and then cleared, because w lives on the stack.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QCOMPARE(w.windowType(), Qt::Window);
        QVERIFY(!w.isModal());
        QCOMPARE(w.size(), QSize(554, 449));
        // Centred, give or take the odd pixel of an odd size.
        const QPoint offCentre = w.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
        QCOMPARE(w.StatusBar1->geometry(), QRect(0, 432, 554, 17));
        QCOMPARE(w.Octl->geometry(), QRect(0, 0, 554, 432));
        // The view and the bar can also be found by the object names lblInfo and StatusBar1.
        QCOMPARE(w.findChild<QTextBrowser *>(QStringLiteral("lblInfo")), w.Octl);
        QCOMPARE(w.findChild<QStatusBar *>(QStringLiteral("StatusBar1")), w.StatusBar1);
    }

    // The view's height is the client height minus the 17-pixel bar, but never below 1. A height
    // of 200 gives 183, while 18, 17 and 5 give 1, 0 and -12 before that floor is applied, so all
    // three end at 1.
    void viewNeverLessThanOnePixel_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QRect>("view");
        QTest::newRow("taller than the bar") << QSize(300, 200) << QRect(0, 0, 300, 183);
        QTest::newRow("one pixel above the bar") << QSize(300, 18) << QRect(0, 0, 300, 1);
        QTest::newRow("just the bar") << QSize(300, 17) << QRect(0, 0, 300, 1);
        QTest::newRow("less than the bar") << QSize(120, 5) << QRect(0, 0, 120, 1);
        QTest::newRow("one pixel") << QSize(1, 1) << QRect(0, 0, 1, 1);
    }

    // The bar is checked only by its bottom edge, which must sit on the last client row, height -
    // 1, even when the view is held at one pixel.
    void viewNeverLessThanOnePixel()
    {
        QFETCH(QSize, client);
        QFETCH(QRect, view);
        HelpWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(client);
        // QTRY_COMPARE polls until the window reaches the asked size, so the geometry below is
        // read after the resize has been applied.
        QTRY_COMPARE(w.size(), client);
        QCOMPARE(w.Octl->geometry(), view);
        QCOMPARE(w.StatusBar1->geometry().bottom(), client.height() - 1);
    }

    // While minimised, the view must still be at least one pixel high. After the restore it must
    // again fill the client area above the 17-pixel bar.
    void minimiseAndRestoreRefit()
    {
        HelpWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Navigate(page(QStringLiteral("index.htm")));
        w.showMinimized();
        QTRY_VERIFY(w.isMinimized());
        QVERIFY(w.Octl->height() >= 1);
        w.showNormal();
        QTRY_VERIFY(!w.isMinimized());
        QCOMPARE(w.Octl->geometry(), QRect(0, 0, w.width(), w.height() - 17));
    }

    // LargerOf accepts mixed int and double arguments, as in 2 and 2.5, and returns the larger of
    // the two. Equal inputs give that same value.
    void largerOf()
    {
        QCOMPARE(Module1::LargerOf(-16, 1), 1);
        QCOMPARE(Module1::LargerOf(432, 1), 432);
        QCOMPARE(Module1::LargerOf(1, 1), 1);
        QCOMPARE(Module1::LargerOf(2, 2.5), 2.5);
        QCOMPARE(Module1::LargerOf(3.5, 2), 3.5);
    }

    // Each row sends one event carrying one text to a bar that shows "old". A text that starts
    // with '@' leaves the bar unchanged, while an '@' further in does not. An empty text empties
    // the bar. The event name matches regardless of case, and any other event leaves the bar as it
    // was.
    void statusText_data()
    {
        QTest::addColumn<QString>("eventName");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The bar shows "old" before each event.
        const auto row = [](const char *tag, const char *eventName, const char *text, const char *shown) {
            QTest::newRow(tag) << eventName << "old" << text << shown;
        };
        row("a link", "StatusTextChange", "/help/info.htm", "/help/info.htm");
        row("at sign keeps the text", "StatusTextChange", "@busy", "old");
        row("at sign alone", "StatusTextChange", "@", "old");
        row("at sign later counts", "StatusTextChange", "mail a@b", "mail a@b");
        row("empty empties", "StatusTextChange", "", "");
        row("lower case name", "statustextchange", "new", "new");
        row("capitals", "STATUSTEXTCHANGE", "new", "new");
        row("another event", "DownloadBegin", "new", "old");
    }

    void statusText()
    {
        QFETCH(QString, eventName);
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        HelpWindow w;
        // The bar is seeded through the same event path, so the value it holds before the row's
        // event is known.
        emit w.Octl->objectEvent(QStringLiteral("StatusTextChange"), {before});
        QCOMPARE(w.StatusBar1->currentMessage(), before);
        emit w.Octl->objectEvent(eventName, {text});
        QCOMPARE(w.StatusBar1->currentMessage(), shown);
        // Status events never reach the caption, which stays at the initial Hulp.
        QCOMPARE(w.windowTitle(), QStringLiteral("Hulp"));
    }

    // Only the exact text CMD_NOLONGERUSE in a title event asks to leave. Other letter case, a
    // trailing space or a leading character make it an ordinary caption. Even the command text
    // becomes the caption. Status events and other events leave the caption at Hulp and never ask
    // to leave.
    void titleEvent_data()
    {
        QTest::addColumn<QString>("eventName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("leave");
        const auto row = [](const char *tag, const char *eventName, const char *title, const char *caption,
                            bool leave) { QTest::newRow(tag) << eventName << title << caption << leave; };
        row("a page title", "TitleChange", "Notavo Help", "Notavo Help", false);
        row("lower case name", "titlechange", "Info", "Info", false);
        row("capitals", "TITLECHANGE", "Info", "Info", false);
        row("the command", "TitleChange", "CMD_NOLONGERUSE", "CMD_NOLONGERUSE", true);
        row("command, name in capitals", "TITLECHANGE", "CMD_NOLONGERUSE", "CMD_NOLONGERUSE", true);
        row("command in lower case", "TitleChange", "cmd_nolongeruse", "cmd_nolongeruse", false);
        row("command in mixed case", "TitleChange", "Cmd_NoLongerUse", "Cmd_NoLongerUse", false);
        row("command with a space", "TitleChange", "CMD_NOLONGERUSE ", "CMD_NOLONGERUSE ", false);
        row("command inside a title", "TitleChange", "xCMD_NOLONGERUSE", "xCMD_NOLONGERUSE", false);
        row("status is no title", "StatusTextChange", "CMD_NOLONGERUSE", "Hulp", false);
        row("another event", "NavigateComplete2", "CMD_NOLONGERUSE", "Hulp", false);
    }

    void titleEvent()
    {
        QFETCH(QString, eventName);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QFETCH(bool, leave);
        HelpWindow w;
        QSignalSpy leaveSpy(&w, &frmHelp::leaveRequested);
        emit w.Octl->objectEvent(eventName, {title});
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(leaveSpy.count(), leave ? 1 : 0);
    }

    // The caption is compared straight after each Navigate, so a page's title must arrive within
    // that call.
    void pageTitleBecomesCaption()
    {
        HelpWindow w;
        w.show();
        w.Navigate(page(QStringLiteral("index.htm")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Notavo Help"));
        w.Navigate(page(QStringLiteral("info.htm")));
        QCOMPARE(w.windowTitle(), QStringLiteral("About Notavo"));
    }

    // nolongeruse.htm has CMD_NOLONGERUSE as its title, so loading it sets that caption and emits
    // leaveRequested once.
    void commandPageAsksToLeave()
    {
        HelpWindow w;
        QSignalSpy leaveSpy(&w, &frmHelp::leaveRequested);
        w.Navigate(page(QStringLiteral("nolongeruse.htm")));
        QCOMPARE(w.windowTitle(), QStringLiteral("CMD_NOLONGERUSE"));
        QCOMPARE(leaveSpy.count(), 1);
    }

    // Hovering a link puts its absolute path in the bar. Moving to a point 5 pixels in from the
    // view's top right corner empties the bar again.
    void linkUnderPointerIsStatusText()
    {
        HelpWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Navigate(page(QStringLiteral("info.htm")));
        const QPoint on = linkPoint(w.Octl, QStringLiteral("index.htm"));
        QVERIFY(on.x() >= 0);
        QTest::mouseMove(w.Octl->viewport(), on);
        // cleanPath drops any '.' or '..' segments, so the expected text matches however the data
        // folder's path was written.
        QTRY_COMPARE(w.StatusBar1->currentMessage(), QDir::cleanPath(page(QStringLiteral("index.htm"))));
        QTest::mouseMove(w.Octl->viewport(), QPoint(w.Octl->viewport()->width() - 5, 5));
        QTRY_COMPARE(w.StatusBar1->currentMessage(), QString());

        // A new page takes the old page's link out of the bar.
        QTest::mouseMove(w.Octl->viewport(), on);
        QTRY_VERIFY(!w.StatusBar1->currentMessage().isEmpty());
        // Navigating alone clears the hover text, without any pointer move and without a wait.
        w.Navigate(page(QStringLiteral("index.htm")));
        QCOMPARE(w.StatusBar1->currentMessage(), QString());
    }

    // A relative link to a local page loads in the same view, takes that page's title as the
    // caption, and calls no opener.
    void localLinkOpensInTheViewer()
    {
        HelpWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Navigate(page(QStringLiteral("info.htm")));
        QVERIFY(clickLink(w.Octl, QStringLiteral("index.htm")));
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("Notavo Help"));
        QCOMPARE(w.Octl->source().fileName(), QStringLiteral("index.htm"));
        QVERIFY(m_opened.isEmpty());
    }

    // The page points a stylesheet, an image and a web link at the loopback listener, and adds a
    // mailto link. Clicking the two links hands them to the opener in order, while the view stays
    // on the local page. Neither the stylesheet nor the image is fetched: no connection waits on
    // the listener, and loadResource returns an invalid QVariant for the image.
    void remoteLinksGoToTheDesktop()
    {
        Listener server;
        QVERIFY(server.port() > 0);
        const QString host = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        QTemporaryDir dir;
        const QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Remote</title>"
                                            "<link rel=\"stylesheet\" href=\"%1/style.css\"></head><body>"
                                            "<p><img src=\"%1/picture.png\" width=\"20\" height=\"20\"></p>"
                                            "<p><a href=\"%1/page.htm\">web page</a></p>"
                                            "<p><a href=\"mailto:someone@example.org\">mail</a></p>"
                                            "</body></html>")
                                 .arg(host);
        writeFile(dir.filePath(QStringLiteral("remote.htm")), html.toUtf8());

        HelpWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Navigate(dir.filePath(QStringLiteral("remote.htm")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Remote"));
        const QUrl local = w.Octl->source();

        QVERIFY(clickLink(w.Octl, host + QStringLiteral("/page.htm")));
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.at(0), QUrl(host + QStringLiteral("/page.htm")));
        QVERIFY(clickLink(w.Octl, QStringLiteral("mailto:someone@example.org")));
        QTRY_COMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.at(1), QUrl(QStringLiteral("mailto:someone@example.org")));

        // The viewer stayed on its page, and no request reached the host.
        QCOMPARE(w.Octl->source(), local);
        QCOMPARE(w.windowTitle(), QStringLiteral("Remote"));
        // Lets queued events run before the listener is polled, so a request queued during the
        // clicks has a chance to start.
        QCoreApplication::processEvents();
        QVERIFY(!server.wasCalled());
        QVERIFY(
            !w.Octl->loadResource(QTextDocument::ImageResource, QUrl(host + QStringLiteral("/picture.png"))).isValid());
    }

    // Only web and mail links leave for the desktop; any other scheme does
    // nothing, and local files open in the viewer wherever they lie.
    void linkSchemes_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("toDesktop");
        QTest::addColumn<QString>("caption"); // the viewer's caption after the click

        // href is taken as a QString so that the last row can carry the temp path.
        const auto row = [](const char *tag, const QString &href, bool toDesktop, const char *caption) {
            QTest::newRow(tag) << href << toDesktop << QString::fromLatin1(caption);
        };
        // A caption of Links means the view stayed on links.htm, while Other and Outside mean it
        // loaded that file.
        row("http", QStringLiteral("http://example.org/page.htm"), true, "Links");
        row("https", QStringLiteral("https://example.org/page.htm"), true, "Links");
        row("mailto", QStringLiteral("mailto:someone@example.org"), true, "Links");
        row("scheme in capitals", QStringLiteral("HTTPS://example.org/"), true, "Links");
        row("javascript", QStringLiteral("javascript:alert(1)"), false, "Links");
        row("data", QStringLiteral("data:text/html,<title>Injected</title>"), false, "Links");
        row("smb share", QStringLiteral("smb://server/share/file.htm"), false, "Links");
        row("ftp", QStringLiteral("ftp://example.org/file.htm"), false, "Links");
        row("ssh", QStringLiteral("ssh://example.org"), false, "Links");
        row("relative local page", QStringLiteral("other.htm"), false, "Other");
        row("file outside the help folder", QStringLiteral("file://%1/outside.htm").arg(QDir::tempPath()), false,
            "Outside");
    }

    // href is HTML-escaped before it goes into the attribute, so the quote marks and angle
    // brackets of the data row stay inside it.
    void linkSchemes()
    {
        QFETCH(QString, href);
        QFETCH(bool, toDesktop);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        const QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Links</title></head><body>"
                                            "<p><a href=\"%1\">the link</a></p></body></html>")
                                 .arg(href.toHtmlEscaped());
        writeFile(dir.filePath(QStringLiteral("links.htm")), html.toUtf8());
        writeFile(dir.filePath(QStringLiteral("other.htm")), "<html><head><title>Other</title></head></html>");
        // outside.htm goes in the system temp folder, outside the test's own temporary folder that
        // holds links.htm, and it is removed at the end.
        const QString outside = QDir::temp().filePath(QStringLiteral("outside.htm"));
        writeFile(outside, "<html><head><title>Outside</title></head></html>");

        HelpWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Navigate(dir.filePath(QStringLiteral("links.htm")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Links"));
        QVERIFY(clickLink(w.Octl, href));
        // For rows sent to the desktop, the test waits for the opener first. The exact comparison
        // at the end then shows it was called once, with that URL only.
        if (toDesktop)
            QTRY_COMPARE(m_opened, QList<QUrl>{QUrl(href)});
        QTRY_COMPARE(w.windowTitle(), caption);
        // Flushes queued events, so a late extra call to the opener would appear in the final
        // comparison.
        QCoreApplication::processEvents();
        QCOMPARE(m_opened, toDesktop ? QList<QUrl>{QUrl(href)} : QList<QUrl>());
        QFile::remove(outside);
    }

    // A page or a linked file that is not a regular file, or is larger than
    // the viewer reads, shows as a page that could not be opened, at once.
    void specialFilesShowAsMissing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("byLink"); // reached through a link, or opened as the window's page
        for (const char *kind : {"FIFO", "folder", "symlink to /dev/zero", "one byte over the limit"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, through a link").arg(QLatin1String(kind)))) << kind << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, as the page").arg(QLatin1String(kind)))) << kind << false;
        }
    }

    // Each kind puts something other than a regular file of readable size at target.htm. The test
    // expects the not-found page, and no call to the opener, either way the file is reached.
    void specialFilesShowAsMissing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, byLink);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target.htm"));
        const QByteArray name = QFile::encodeName(target);
        if (kind == QLatin1String("FIFO")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target.htm")));
        } else if (kind == QLatin1String("symlink to /dev/zero")) {
            // /dev/zero is a character device that yields zero bytes without end.
            QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
        } else {
            // Sparse: no disk space is used for it.
            writeFile(target, "<html><head><title>Big</title></head><body>");
            // truncate extends the file to MaxFileBytes + 1 bytes, one more than the largest size
            // that is shown, and the added bytes read as zeros.
            QCOMPARE(::truncate(name.constData(), HelpBrowser::MaxFileBytes + 1), 0);
        }
        writeFile(
            dir.filePath(QStringLiteral("start.htm")),
            "<html><head><title>Start</title></head><body><p><a href=\"target.htm\">target</a></p></body></html>");

        HelpWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (byLink) {
            w.Navigate(dir.filePath(QStringLiteral("start.htm")));
            QCOMPARE(w.windowTitle(), QStringLiteral("Start"));
            QVERIFY(clickLink(w.Octl, QStringLiteral("target.htm")));
        } else {
            w.Navigate(target);
        }
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("Page not found"));
        // The not-found page names the full path it was asked to open.
        QVERIFY(w.Octl->toPlainText().contains(target));
        QVERIFY(m_opened.isEmpty());
    }

    // The limit is on size alone: a file of exactly that many bytes is shown.
    void fileAtTheSizeLimitIsShown()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("big.htm"));
        QByteArray html = "<html><head><title>Big</title></head><body><p>Large page</p><!--";
        const QByteArray end = "--></body></html>";
        html += QByteArray(HelpBrowser::MaxFileBytes - html.size() - end.size(), ' ') + end;
        QCOMPARE(html.size(), HelpBrowser::MaxFileBytes);
        writeFile(target, html);
        // The buffer is freed before the window reads the file.
        html.clear();

        HelpWindow w;
        w.Navigate(target);
        QCOMPARE(w.windowTitle(), QStringLiteral("Big"));
        QVERIFY(w.Octl->toPlainText().contains(QStringLiteral("Large page")));
    }

    // A web address given to Navigate goes to the opener once, and the view stays on index.htm.
    void navigateToAWebAddressLeavesTheViewer()
    {
        HelpWindow w;
        w.Navigate(page(QStringLiteral("index.htm")));
        w.Navigate(QStringLiteral("https://example.org/help"));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/help"))});
        QCOMPARE(w.Octl->source().fileName(), QStringLiteral("index.htm"));
    }

    // The not-found page replaces the caption and names the missing file.
    void missingPage()
    {
        HelpWindow w;
        w.Navigate(page(QStringLiteral("no-such-page.htm")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Page not found"));
        QVERIFY(w.Octl->toPlainText().contains(QStringLiteral("no-such-page.htm")));
    }

    // NOTAVO_VERSION is a string literal joined to "Version " at compile time, so the page must
    // show that exact text.
    void infoPageShowsTheVersion()
    {
        HelpWindow w;
        w.Navigate(page(QStringLiteral("info.htm")));
        QVERIFY(w.Octl->toPlainText().contains(QStringLiteral("Version " NOTAVO_VERSION)));
    }

    void pageLinksLeadSomewhere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("index") << "index.htm";
        QTest::newRow("info") << "info.htm";
        QTest::newRow("no longer use") << "nolongeruse.htm";
    }

    // For each shipped page, the raw file must declare UTF-8 and decode without error, and the
    // page must load without the not-found page. Each link on it must resolve against the page's
    // source to a local file that exists. A fragment must match a name="..." anchor in the raw
    // text of the same page.
    void pageLinksLeadSomewhere()
    {
        QFETCH(QString, name);
        QFile file(page(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("<meta charset=\"utf-8\">"));
        // hasError is read after the decode, so any byte sequence that is not UTF-8 anywhere in
        // the file fails the check.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        QVERIFY(!utf8.hasError());

        HelpWindow w;
        w.Navigate(page(name));
        QVERIFY(w.windowTitle() != QStringLiteral("Page not found"));
        for (const QString &href : linkTargets(w.Octl)) {
            const QUrl url = w.Octl->source().resolved(QUrl(href));
            QVERIFY2(url.isLocalFile(), qPrintable(href));
            QVERIFY2(QFile::exists(url.toLocalFile()), qPrintable(href));
            // The anchor is matched as text in the page's own source, so a fragment that points
            // into another page must also appear in this one.
            if (url.hasFragment())
                QVERIFY2(text.contains(QStringLiteral("name=\"%1\"").arg(url.fragment())), qPrintable(href));
        }
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn, with init before
// and cleanup after every test. The moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
