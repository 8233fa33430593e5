#include "documents/SafeSave.h"

#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The replacement is a new file, owned by whoever saves; the old file may
// have belonged to someone else, as when root edits a user's file. stat and
// chown follow a symbolic link to the file that was written.
bool keepOwner(const QByteArray &path, const struct stat &before)
{
    struct stat after;
    if (::stat(path.constData(), &after) != 0)
        return false;
    if (after.st_uid == before.st_uid && after.st_gid == before.st_gid)
        return true;
    if (::chown(path.constData(), before.st_uid, before.st_gid) == 0)
        return true;
    // Not allowed to give the file away: at least its group, which a member may keep.
    if (after.st_gid != before.st_gid && ::chown(path.constData(), uid_t(-1), before.st_gid) != 0)
        return false;
    return after.st_uid == before.st_uid;
}
#endif

} // namespace

SaveOutcome saveFileSafely(const QString &path, const QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat before;
    const bool existed = ::stat(nativePath.constData(), &before) == 0;
#endif

    // The toolkit's save file follows a symbolic link to the file it leads
    // to and gives the new file the old one's permissions.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return SaveOutcome::Failed;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return SaveOutcome::Failed;
    }
    if (!file.commit())
        return SaveOutcome::Failed;

#ifdef Q_OS_UNIX
    if (existed && !keepOwner(nativePath, before))
        return SaveOutcome::SavedOwnerLost;
#endif
    return SaveOutcome::Saved;
}
