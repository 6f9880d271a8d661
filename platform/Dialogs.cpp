/*
 * Routes every modal question through prompter(), which returns the object given to setPrompter
 * or, when none is set, a RealPrompter that shows Qt dialogs. The message boxes show their text as
 * plain text, so markup characters in a message appear literally. applicationTitle falls back to a
 * fixed name when the display name is empty.
 */
#include "platform/Dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace Dialogs {

namespace {

class RealPrompter final : public Prompter
{
public:
    void message(QWidget *parent, const QString &text, const QString &title) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool askYesNo(QWidget *parent, const QString &text, const QString &title) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }

    int choose(QWidget *parent, const QString &text, const QString &title, const QStringList &buttons) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        box.setTextFormat(Qt::PlainText);
        QList<QAbstractButton *> added;
        for (const QString &label : buttons)
            added << box.addButton(label, QMessageBox::AcceptRole);
        if (!added.isEmpty()) {
            box.setDefaultButton(qobject_cast<QPushButton *>(added.first()));
            // Escape presses the last button; with no buttons, neither a default nor an escape
            // button is set.
            box.setEscapeButton(added.last());
        }
        box.exec();
        // indexOf gives -1 when the clicked button is none of those added.
        return int(added.indexOf(box.clickedButton()));
    }

    QString inputText(QWidget *parent, const QString &prompt, const QString &title) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
        // Cancel returns an empty string even if text was typed.
        return ok ? text : QString();
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &startPath,
                         const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, startPath, filter);
    }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &startPath,
                         const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, startPath, filter);
    }
};

// Not owned: whoever sets it must keep it alive until it is reset with nullptr.
Prompter *s_prompter = nullptr;

} // namespace

void setPrompter(Prompter *prompter)
{
    s_prompter = prompter;
}

Prompter &prompter()
{
    // Built on the first call that finds no prompter set.
    static RealPrompter real;
    return s_prompter ? *s_prompter : real;
}

QString applicationTitle()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Notavo") : name;
}

} // namespace Dialogs
