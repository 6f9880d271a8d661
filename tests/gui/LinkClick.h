#pragma once

// Finding and clicking links in a QTextBrowser the way a user would.

#include <QAbstractScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

// The middle of the first link whose href is exactly href, in viewport
// coordinates, scrolled into view; (-1, -1) when the page has no such link.
inline QPoint linkPoint(QTextBrowser *browser, const QString &href)
{
    QTextDocument *doc = browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(doc);
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(cursor);
            browser->ensureCursorVisible();
            const QRect r = browser->cursorRect(cursor);
            return QPoint(r.left(), r.center().y());
        }
    }
    return QPoint(-1, -1);
}

// Every link target on the page, in document order.
inline QStringList linkTargets(QTextBrowser *browser)
{
    QStringList targets;
    QTextDocument *doc = browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor() && !it.fragment().charFormat().anchorHref().isEmpty())
                targets << it.fragment().charFormat().anchorHref();
    return targets;
}

inline bool clickLink(QTextBrowser *browser, const QString &href)
{
    const QPoint p = linkPoint(browser, href);
    if (p.x() < 0)
        return false;
    QTest::mouseMove(browser->viewport(), p);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, p);
    return true;
}
