#pragma once

#include <QString>

// The folder of the running executable, where the shape files and help pages
// lie. Tests point it at the source tree's data folder.
namespace ProgramFolder {

QString path();
void setPath(const QString &folder);

// The folder joined with a file name: path() + "/" + name.
QString file(const QString &name);

} // namespace ProgramFolder
