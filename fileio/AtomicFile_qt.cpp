#include "fileio/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

// Where POSIX calls are not at hand: QSaveFile, with its final flush checked
// (commit() ignores a failure there and would rename a cut-off file).
namespace AtomicFile {

namespace {
std::function<int(Step)> s_hook;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = path + QStringLiteral(": not a regular file");
        return false;
    }
    QSaveFile file(path);
    bool ok = !(s_hook && s_hook(Step::Create)) && file.open(QIODevice::WriteOnly);
    ok = ok && !(s_hook && s_hook(Step::Write)) && file.write(bytes) == bytes.size() && file.flush();
    if (!ok) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        file.cancelWriting();
        return false;
    }
    ok = !(s_hook && s_hook(Step::Rename)) && file.commit();
    if (!ok && error)
        *error = path + QStringLiteral(": ") + file.errorString();
    return ok;
}

void setFaultHook(std::function<int(Step)> hook)
{
    s_hook = std::move(hook);
}

} // namespace AtomicFile
