#include "fileio/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

// Where POSIX calls are not at hand: QSaveFile, with its final flush checked
// (commit() ignores a failure there and would rename a cut-off file). The
// mode in Options is not used: the files live in the user's own profile.
namespace AtomicFile {

namespace {
std::function<int(Step)> s_hook;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    return write(path, bytes, Options(), error) == Result::Written;
}

Result write(const QString &path, const QByteArray &bytes, const Options &options, QString *error)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = path + QStringLiteral(": not a regular file");
        return Result::Failed;
    }
    QSaveFile file(path);
    bool ok = !(s_hook && s_hook(Step::Create)) && file.open(QIODevice::WriteOnly);
    ok = ok && !(s_hook && s_hook(Step::Write)) && file.write(bytes) == bytes.size() && file.flush();
    if (!ok) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        file.cancelWriting();
        return Result::Failed;
    }
    if (options.stillCurrent && !options.stillCurrent()) {
        file.cancelWriting();
        if (error)
            *error = path + QStringLiteral(": changed by another program meanwhile");
        return Result::Abandoned;
    }
    ok = !(s_hook && s_hook(Step::Rename)) && file.commit();
    if (!ok && error)
        *error = path + QStringLiteral(": ") + file.errorString();
    return ok ? Result::Written : Result::Failed;
}

void setFaultHook(std::function<int(Step)> hook)
{
    s_hook = std::move(hook);
}

} // namespace AtomicFile
