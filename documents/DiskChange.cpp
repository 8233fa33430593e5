#include "documents/DiskChange.h"

#include "documents/TextFileCodec.h"

#include <QFileInfo>

DiskChange compareWithDisk(const QString &path, const QByteArray &lastKnownBytes)
{
    // exists() follows symbolic links: a link whose file has gone counts as deleted.
    if (!QFileInfo::exists(path))
        return DiskChange::Deleted;
    QByteArray bytes;
    if (!readRegularFile(path, &bytes) || bytes != lastKnownBytes)
        return DiskChange::Changed;
    return DiskChange::None;
}
