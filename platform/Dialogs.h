#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The program's modal questions and messages go through one Prompter, so
// tests can answer them without a person at the screen.
namespace Dialogs {

class Prompter
{
public:
    virtual ~Prompter() = default;
    // A message with an OK button and no icon.
    virtual void message(QWidget *parent, const QString &text, const QString &title) = 0;
    // Yes and No, Yes the default. True for Yes.
    virtual bool askYesNo(QWidget *parent, const QString &text, const QString &title) = 0;
    // A question with several answers, one button each, the first the
    // default. The index of the button pressed; -1 when the box was closed.
    virtual int choose(QWidget *parent, const QString &text, const QString &title, const QStringList &buttons) = 0;
    // An input box with an empty field; the typed text, or empty for Cancel.
    virtual QString inputText(QWidget *parent, const QString &prompt, const QString &title) = 0;
    // File dialogs; an empty name when the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &startPath,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &startPath,
                                 const QString &filter) = 0;
};

// nullptr goes back to the real dialogs.
void setPrompter(Prompter *prompter);
Prompter &prompter();

// The application's title, used where a message box has no title of its own.
QString applicationTitle();

inline void message(QWidget *parent, const QString &text, const QString &title = applicationTitle())
{
    prompter().message(parent, text, title);
}
inline bool askYesNo(QWidget *parent, const QString &text, const QString &title)
{
    return prompter().askYesNo(parent, text, title);
}
inline int choose(QWidget *parent, const QString &text, const QString &title, const QStringList &buttons)
{
    return prompter().choose(parent, text, title, buttons);
}
inline QString inputText(QWidget *parent, const QString &prompt, const QString &title)
{
    return prompter().inputText(parent, prompt, title);
}

} // namespace Dialogs
