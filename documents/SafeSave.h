#pragma once

#include <QByteArray>
#include <QString>

enum class SaveOutcome {
    Saved,
    SavedOwnerLost, // saved, but the file's owner or group could not be kept
    Failed, // nothing on disk changed
};

// Writes the bytes to a temporary file beside the target that replaces it
// only once everything is written. A symbolic link stays a link: the file it
// leads to is the one replaced. The new file keeps the old one's permissions
// and, where the system allows it, its owner and group.
SaveOutcome saveFileSafely(const QString &path, const QByteArray &bytes);
