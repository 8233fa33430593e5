/*
 * Collects a drag's local file paths in order, skipping non-file URLs and any whose local path
 * comes out empty.
 */
#include "editor/DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

QStringList droppedFilePaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}
