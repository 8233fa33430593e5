#pragma once

#include <QByteArray>
#include <QString>

// How a file on disk compares with the bytes a tab last read or wrote.
enum class DiskChange {
    None, // the same bytes
    Changed, // other bytes, or a file that can no longer be read
    Deleted, // nothing at the path any more
};

DiskChange compareWithDisk(const QString &path, const QByteArray &lastKnownBytes);
