#pragma once

#include <QString>

// The id of the language a document is in, from its path and its text
// (LF line breaks, no byte-order mark); empty for plain text.
QString detectLanguage(const QString &path, const QString &text);
