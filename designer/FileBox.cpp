/*
 * Runs the open and save dialogs through Dialogs::prompter, each starting from FileName and
 * storing a chosen path back there; isPattern checks only the last part of a name for wildcards.
 */
#include "designer/FileBox.h"

#include "platform/Dialogs.h"

#include <QFileInfo>

QString FileBox::ShowOpen(QWidget *parent)
{
    const QString name = Dialogs::prompter().openFileName(parent, QStringLiteral("Open shape"), FileName, Filter);
    // A cancel returns an empty name and leaves FileName as it was.
    if (!name.isEmpty())
        FileName = name;
    return name;
}

QString FileBox::ShowSave(QWidget *parent)
{
    const QString name = Dialogs::prompter().saveFileName(parent, QStringLiteral("Save shape as"), FileName, Filter);
    if (!name.isEmpty())
        FileName = name;
    return name;
}

bool FileBox::isPattern(const QString &name)
{
    const QString file = QFileInfo(name).fileName();
    return file.contains(QLatin1Char('*')) || file.contains(QLatin1Char('?'));
}
