#pragma once

#include <QStringList>

class QMimeData;

// The local files that a drag carries, in its order. Empty when it carries
// none: then its text, a web address included, is for the editor to insert.
QStringList droppedFilePaths(const QMimeData *data);
