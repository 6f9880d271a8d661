// The note window as it first appears: its controls, its place on the screen,
// the credit picture's few seconds and the window state kept between runs.
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/TrayIcon.h"
#include "settings/SettingsStore.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

// Each test builds its own frmMain, and init and cleanup give every test a fresh TemporaryStore,
// which the settings tests write to and read back.
class TestNoteWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test: every note loaded below reads its program folder from the path
    // compiled in as NOTAVO_DATA_DIR.
    void initTestCase() { ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR)); }

    // Before each test a fresh TemporaryStore is built in the optional and must report itself
    // valid; the settings tests below write to it and use its file name.
    void init() { QVERIFY(m_store.emplace().isValid()); }

    // Destroying the store after each test leaves the optional empty, so the next init starts from
    // nothing rather than from what the last test wrote.
    void cleanup() { m_store.reset(); }

    // Each row names a control, its expected geometry in its parent's coordinates after Load and
    // show, and whether it must then be visible.
    void controlsSitWhereTheNoteExpectsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("shown");

        // The window begins at the picture's row 30, where the sheet begins:
        // every control sits 30 rows higher in the window than on the picture.
        QTest::newRow("count line") << "labMessageCount" << QRect(48, 10, 177, 17) << true;
        // The message and the credit picture share one rectangle, so while the picture is shown it
        // hides the message exactly.
        QTest::newRow("message") << "labMessage" << QRect(33, 26, 192, 81) << true;
        QTest::newRow("credit picture") << "picSplash" << QRect(33, 26, 192, 81) << true;
        QTest::newRow("up") << "btnMoveUp" << QRect(224, 26, 17, 19) << true;
        QTest::newRow("down") << "btnMoveDown" << QRect(224, 88, 17, 19) << true;
        QTest::newRow("edit") << "btnEdit" << QRect(40, 106, 105, 19) << true;
        // Picture1 and Image1 lie at picture row 0, which the 30-row shift turns into y = -30,
        // above the window's top edge.
        QTest::newRow("keyboard sink") << "Picture1" << QRect(0, -30, 25, 25) << true;
        // The icon image and the four highlight pictures exist from the start but must be hidden
        // right after show.
        QTest::newRow("icon image") << "Image1" << QRect(232, -30, 16, 16) << false;
        QTest::newRow("minimise highlight") << "picMinMover" << QRect(136, 138, 17, 19) << false;
        QTest::newRow("help highlight") << "picMaxMover" << QRect(152, 138, 22, 22) << false;
        QTest::newRow("close highlight") << "picCloseMover" << QRect(176, 138, 13, 20) << false;
        QTest::newRow("move highlight") << "picMoveMover" << QRect(192, 114, 65, 36) << false;
    }

    // show must come before the visibility check, since isVisible is false for any widget whose
    // window was never shown; if findChild finds nothing, the failure prints the name.
    void controlsSitWhereTheNoteExpectsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, shown);
        frmMain note;
        note.Load();
        note.show();
        auto *control = note.findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->isVisible(), shown);
    }

    // Checked after Load without show, so the title, size and flags must already be set by then;
    // masking with WindowType_Mask separates the window type from the hint bits, and Tool is the
    // type this test relies on for a window with no taskbar button.
    void windowIsAFramelessTopmostNoteWithoutTaskbarButton()
    {
        frmMain note;
        note.Load();
        QCOMPARE(note.windowTitle(), QStringLiteral("Notavo"));
        // The picture's width, and its height from the sheet's top down.
        QCOMPARE(note.size(), QSize(320, 170));
        const Qt::WindowFlags flags = note.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    }

    // The autostart entry is removed first, so finding it afterwards proves this start wrote it;
    // its path is built from XDG_CONFIG_HOME.
    void startUpCompletesOnceTheEventLoopRuns()
    {
        const QString entry = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Notavo.desktop");
        QFile::remove(entry);
        frmMain note;
        const NoteControls ui(note);
        note.Load();
        note.show();
        // The window icon carries every size a window list may ask for, and
        // the logon entry names this program.
        QTRY_VERIFY(!note.windowIcon().isNull());
        const QList<QSize> sizes = note.windowIcon().availableSizes();
        // Each of 16, 32 and 48 pixels must be among the icon's sizes; a failure names the first
        // missing width.
        for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)})
            QVERIFY2(sizes.contains(size), qPrintable(QStringLiteral("%1 px missing").arg(size.width())));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The entry must contain this test program's own path, in the file-name encoding QFile
        // uses, so it refers to whatever executable created the note.
        QVERIFY(file.readAll().contains(QFile::encodeName(QCoreApplication::applicationFilePath())));
        // Measured in device-independent pixels, the icon image must be 16 by 16 whatever the
        // screen's scale factor.
        QCOMPARE(ui.Image1->pixmap().deviceIndependentSize().toSize(), QSize(16, 16));
    }

    void startsAtTheTopRightCorner()
    {
        frmMain note;
        note.Load();
        note.show();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // QRect::right() is left + width - 1 on both sides, so the window's last column must be
        // the screen's last column exactly.
        QCOMPARE(note.frameGeometry().right(), screen.right());
        // The sheet's top edge on the screen's top edge.
        QCOMPARE(note.frameGeometry().top(), screen.top());
    }

    // No Load and no show: the fonts, word wrap, texts and button colour are expected from
    // construction alone.
    void labelsLookAsDesigned()
    {
        frmMain note;
        const NoteControls ui(note);
        QVERIFY(ui.labMessageCount->font().italic());
        QVERIFY(ui.labMessage->font().bold());
        QVERIFY(ui.labMessage->wordWrap());
        QCOMPARE(ui.btnMoveUp->text(), QStringLiteral("5"));
        QCOMPARE(ui.btnMoveDown->text(), QStringLiteral("6"));
        QCOMPARE(ui.btnEdit->text(), QStringLiteral("Edit"));
        // The same 255, 255, 192 face colour that the style test below checks pixel by pixel.
        QCOMPARE(ui.btnEdit->palette().color(QPalette::Button), QColor(255, 255, 192));
    }

    void arrowButtonsShowTriangles()
    {
        frmMain note;
        const NoteControls ui(note);
        note.Load();
        note.show();
        // A dark triangle in the face: its tip is above its base for "up".
        const QImage up = ui.btnMoveUp->grab().toImage();
        const QImage down = ui.btnMoveDown->grab().toImage();
        // For each image row, counts pixels darker than gray 80, skipping three columns at each
        // side so the button's border is not counted, and keeps only rows that hold any; a
        // triangle with its tip on top gives growing widths such as 1, 3, 5.
        const auto darkRows = [](const QImage &img) {
            QVector<int> widths;
            for (int y = 0; y < img.height(); ++y) {
                int dark = 0;
                for (int x = 3; x < img.width() - 3; ++x)
                    dark += qGray(img.pixel(x, y)) < 80;
                if (dark)
                    widths.append(dark);
            }
            return widths;
        };
        const QVector<int> upRows = darkRows(up);
        const QVector<int> downRows = darkRows(down);
        // At least three dark rows rule out a single line; for up the first row must be narrower
        // than the last, as 1 < 5, and for down the reverse.
        QVERIFY(upRows.size() >= 3);
        QVERIFY(upRows.first() < upRows.last());
        QVERIFY(downRows.size() >= 3);
        QVERIFY(downRows.first() > downRows.last());
    }

    // The three buttons' faces are flat light yellow inside a plain raised
    // border, whichever style the desktop sets; pressed, the border sinks.
    void buttonFacesAreFlatLightYellow_data()
    {
        // One row for every style this build can create, crossed with each of the three buttons,
        // so a style that paints the faces its own way fails on its own row.
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("button");
        const QStringList styles = QStyleFactory::keys();
        QVERIFY(!styles.isEmpty());
        for (const QString &style : styles)
            for (const char *button : {"btnMoveUp", "btnMoveDown", "btnEdit"})
                QTest::addRow("%s, %s", qPrintable(style), button) << style << QString::fromLatin1(button);
    }

    void buttonFacesAreFlatLightYellow()
    {
        QFETCH(QString, style);
        QFETCH(QString, button);
        // The style is created here, ownership passes to QApplication when setStyle takes the
        // released pointer, and the guard sets the previous style back by name when the test
        // returns, even after a failed check.
        std::unique_ptr<QStyle> look(QStyleFactory::create(style));
        QVERIFY(look);
        const QString before = QApplication::style()->name();
        QApplication::setStyle(look.release());
        const auto restore = qScopeGuard([before] { QApplication::setStyle(before); });

        frmMain note;
        note.Load();
        note.show();
        auto *control = note.findChild<QPushButton *>(button);
        QVERIFY(control);
        // The geometry is in the parent's coordinates and is used directly as pixel positions in
        // the whole note's grab below.
        const QRect r = control->geometry();
        const QColor face(255, 255, 192);
        // Inside the border, away from the caption: the two columns on the
        // left of each face, and the row above the bottom border.
        const auto faceLooksFlat = [&](const QImage &shot, int nudge) {
            QStringList wrong;
            // For btnMoveUp at (224, 26, 17, 19) bottom() is 44, so with nudge 0 the columns are
            // 226 and 227 over rows 28 to 42; a nudge of 1 starts one pixel further right and
            // down, at column 227 and row 29.
            for (int y = r.top() + 2 + nudge; y <= r.bottom() - 2; ++y)
                for (int x = r.left() + 2 + nudge; x < r.left() + 4 + nudge; ++x)
                    if (shot.pixelColor(x, y) != face)
                        wrong << QStringLiteral("(%1,%2)=%3")
                                     .arg(x - r.left())
                                     .arg(y - r.top())
                                     .arg(shot.pixelColor(x, y).name());
            // The bottom check runs along row bottom - 2, which is 42 for btnMoveUp, up to column
            // right - 2, which is 238; every wrong pixel is reported relative to the button's own
            // corner.
            for (int x = r.left() + 2 + nudge; x <= r.right() - 2; ++x)
                if (shot.pixelColor(x, r.bottom() - 2) != face)
                    wrong << QStringLiteral("(%1,bottom)=%2")
                                 .arg(x - r.left())
                                 .arg(shot.pixelColor(x, r.bottom() - 2).name());
            return wrong;
        };
        const QImage up = note.grab().toImage();
        const QStringList wrong = faceLooksFlat(up, 0);
        // Only the first eight wrong pixels go into the failure message.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(QLatin1Char(' '))));
        // Raised: light on the top-left, dark on the bottom-right.
        QVERIFY(qGray(up.pixel(r.topLeft())) > 200);
        QVERIFY(qGray(up.pixel(r.bottomRight())) < 128);

        // setDown draws the pressed look without a click, and the button is let up again right
        // after the grab, so only that one image shows it pressed.
        control->setDown(true);
        const QImage down = note.grab().toImage();
        control->setDown(false);
        // Pressed, the corners swap, dark top-left and bright bottom-right, and the face is
        // checked one pixel further in.
        QVERIFY(qGray(down.pixel(r.topLeft())) < 128);
        QVERIFY(qGray(down.pixel(r.bottomRight())) > 200);
        const QStringList wrongDown = faceLooksFlat(down, 1);
        QVERIFY2(wrongDown.isEmpty(), qPrintable(wrongDown.mid(0, 8).join(QLatin1Char(' '))));
    }

    // Every stop of the tab order shows that it holds the focus: the note as
    // drawn differs from the note without it. Picture1 lies where the
    // outline cuts the window away, so its focus must show elsewhere.
    void everyTabStopShowsItsFocus()
    {
        frmMain note;
        const NoteControls ui(note);
        note.setClock([] { return 1000.0; }); // the credit picture stays, a tab stop
        note.Load();
        note.show();
        // The note is made the active window and waited for, so that QApplication::focusWidget
        // reports the focus inside it.
        QApplication::setActiveWindow(&note);
        QVERIFY(QTest::qWaitForWindowActive(&note));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui.Picture1));
        // As it first shows, with the keys going to Picture1, the note looks
        // as its picture does: no frame anywhere.
        const QImage none = note.grab().toImage();

        QStringList invisible;
        QStringList visited;
        // Five Tabs walk the chain once and return to Picture1; each stop is recorded, and any
        // stop whose grab equals the first one shows no focus. Picture1 had the focus in that
        // first image too, so its frame must appear only now that the keyboard has brought the
        // focus back.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            visited << focused->objectName();
            if (note.grab().toImage() == none)
                invisible << focused->objectName();
        }
        QCOMPARE(visited, QStringList({"btnMoveUp", "btnMoveDown", "btnEdit", "picSplash", "Picture1"}));
        QVERIFY2(invisible.isEmpty(), qPrintable(invisible.join(QLatin1Char(' '))));

        // What reached the screen: Picture1's frame goes round the count
        // line and the message, all four sides of it.
        QTest::qWait(50);
        // Grabbing the window from the screen, after 50 ms for the paint to arrive, checks what
        // was actually shown rather than what grab renders off screen.
        const QImage screen = note.screen()->grabWindow(note.winId()).toImage();
        const QRect around = ui.labMessageCount->geometry().united(ui.labMessage->geometry());
        // Counts dark pixels, below gray 80, at count points starting at from and moving by step
        // each time.
        const auto darkOn = [&](QPoint from, QPoint step, int count) {
            int dark = 0;
            for (int i = 0; i < count; ++i, from += step)
                dark += qGray(screen.pixel(from)) < 80;
            return dark;
        };
        // One pixel outside the union of the two labels: with the count line at (48, 10, 177, 17)
        // and the message at (33, 26, 192, 81) the union spans x 33 to 224 and y 10 to 106, giving
        // left 31, top 8, right 225 and bottom 107.
        const int left = around.left() - 2, top = around.top() - 2, right = around.right() + 1,
                  bottom = around.bottom() + 1;
        // Each side needs 10 dark pixels among those sampled, which allows for gaps; the right
        // side samples y 48 to 77, between up (26 to 44) and down (88 to 106), and the bottom
        // samples x 151 to 190, past Edit's last column, 144.
        QVERIFY(darkOn({left, top + 20}, {0, 1}, 40) >= 10);
        QVERIFY(darkOn({left + 60, top}, {1, 0}, 40) >= 10);
        QVERIFY(darkOn({right, top + 40}, {0, 1}, 30) >= 10);    // between the arrows
        QVERIFY(darkOn({left + 120, bottom}, {1, 0}, 40) >= 10); // right of Edit
    }

    // Each row pairs an object name with the Name its accessibility interface must report.
    void controlsHaveAccessibleNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("keyboard sink") << "Picture1"
                                       << "Note";
        QTest::newRow("credit picture") << "picSplash"
                                        << "Credit picture";
        QTest::newRow("icon") << "Image1"
                              << "Notavo icon";
        QTest::newRow("minimise highlight") << "picMinMover"
                                            << "Minimise button, lit";
        QTest::newRow("help highlight") << "picMaxMover"
                                        << "Help button, lit";
        QTest::newRow("close highlight") << "picCloseMover"
                                         << "Close button, lit";
        QTest::newRow("move highlight") << "picMoveMover"
                                        << "Move arrows, lit";
    }

    // Checked after Load alone, without showing the window.
    void controlsHaveAccessibleNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, spoken);
        frmMain note;
        note.Load();
        auto *control = note.findChild<QWidget *>(name);
        QVERIFY(control);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), spoken);
    }

    void tabOrderStartsAtTheKeyboardSink()
    {
        frmMain note;
        const NoteControls ui(note);
        note.Load();
        note.show();
        // Right after show the focus must be on Picture1.
        QCOMPARE(note.focusWidget(), static_cast<QWidget *>(ui.Picture1));
        QStringList order;
        QWidget *w = ui.Picture1;
        // Follows nextInFocusChain round its circle from Picture1 until it returns, keeping only
        // visible widgets whose policy includes Tab focus, so the hidden highlight pictures drop
        // out; & binds tighter than &&, so the policy test is a bit test.
        do {
            if (w->focusPolicy() & Qt::TabFocus && w->isVisible())
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != ui.Picture1);
        QCOMPARE(order, QStringList({"Picture1", "btnMoveUp", "btnMoveDown", "btnEdit", "picSplash"}));
    }

    void creditPictureCoversTheMessageForThreeSeconds()
    {
        double now = 1000.0;
        frmMain note;
        const NoteControls ui(note);
        // The clock is a lambda that reads now by reference, so changing now moves the note's time
        // without waiting; Load and show happen at 1000.
        note.setClock([&now] { return now; });
        note.Load();
        note.show();
        QVERIFY(ui.picSplash->isVisible());

        // At 2.9 seconds, with 250 ms of real waiting to let the note's timers run, the picture
        // must still be there.
        now = 1002.9;
        QTest::qWait(250);
        QVERIFY(ui.picSplash->isVisible());

        // At exactly three seconds the picture must go within one second of real time, so the
        // three-second limit includes its end point.
        now = 1003.0;
        QTRY_VERIFY_WITH_TIMEOUT(!ui.picSplash->isVisible(), 1000);
        // Nothing left to do: the timer rests, so an idle note never wakes.
        QVERIFY(!ui.Timer2->isActive());
    }

    void windowStateIsStoredAndRestored_data()
    {
        // Columns: the stored Window value (a null QString means nothing is saved), whether a tray
        // is available, whether the note must come up minimised, and what the store holds
        // afterwards.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<QString>("written");

        QTest::newRow("absent") << QString() << true << false << "0";
        QTest::newRow("normal") << "0" << true << false << "0";
        QTest::newRow("minimised") << "1" << true << true << "1";
        // Without a tray a minimised note could not be reached again.
        QTest::newRow("minimised, no tray") << "1" << false << false << "0";
        // Only 0 and 1 are expected to take effect: both 7 and abc start a normal window and are
        // written back as 0.
        QTest::newRow("out of range") << "7" << true << false << "0";
        QTest::newRow("not a number") << "abc" << true << false << "0";
    }

    void windowStateIsStoredAndRestored()
    {
        QFETCH(QString, stored);
        QFETCH(bool, tray);
        QFETCH(bool, minimised);
        QFETCH(QString, written);
        // The tray probe is replaced for this test only, and the guard sets an empty function back
        // when the test returns, even after a failed check.
        TrayIcon::setAvailabilityProbe([tray] { return tray; });
        const auto restore = qScopeGuard([] { TrayIcon::setAvailabilityProbe({}); });
        // The absent row writes nothing, so the note meets the fresh store that init made.
        if (!stored.isNull())
            SettingsStore::Save("State", "Window", stored);
        frmMain note;
        note.Load();
        note.show();
        QCOMPARE(note.isMinimized(), minimised);
        // The fallback absent differs from every expected value, so a note that wrote nothing
        // fails here.
        QCOMPARE(SettingsStore::Get("State", "Window", "absent"), written);
    }

    void unusableSettingsFileIsToldOnceAtStart_data()
    {
        // An empty array asks for a folder where the file should be; the garbage row is built from
        // a C string, so it stops at the embedded zero byte and that byte is not in the file.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        QTest::newRow("garbage") << QByteArray("\x01\x02[Messages\x00") << QStringLiteral("was kept, unchanged, as");
        QTest::newRow("a folder") << QByteArray() << QStringLiteral("not an ordinary file");
    }

    void unusableSettingsFileIsToldOnceAtStart()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        if (bytes.isEmpty()) {
            // mkpath on the store's file name makes a directory of that name.
            QVERIFY(QDir().mkpath(m_store->fileName()));
        } else {
            QFile file(m_store->fileName());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        ScriptedPrompter prompter;
        frmMain note;
        note.Load();
        note.show();
        // QTRY_COMPARE runs the event loop until exactly one message has been shown, which must
        // carry the row's phrase and name the file.
        QTRY_COMPARE(prompter.messages.size(), 1);
        QVERIFY2(prompter.messages.first().contains(said), qPrintable(prompter.messages.first()));
        QVERIFY(prompter.messages.first().contains(m_store->fileName()));
        // The note shows its welcome message, as on a first run.
        QVERIFY(note.findChild<QLabel *>(QStringLiteral("labMessage"))->text().startsWith(QStringLiteral("Welkom")));
        // 50 ms more of the event loop must bring no second message.
        QTest::qWait(50);
        QCOMPARE(prompter.messages.size(), 1);
    }

private:
    // Empty between tests; init builds it and cleanup destroys it.
    std::optional<TemporaryStore> m_store;
};

// QTEST_MAIN supplies main, with the application object the widgets need, and runs each private
// slot as a test.
QTEST_MAIN(TestNoteWindow)
#include "tst_notewindow.moc"
