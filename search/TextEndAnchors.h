#pragma once

#include <QString>

// Outside multi-line mode PCRE2's "$" matches at the end of the text and also
// before a line break that ends it, and QRegularExpression offers no option
// for the end alone. This gives the pattern with every such "$" turned into
// "\z", which matches at the very end only; in multi-line mode "$" stays.
// Escapes, quoted runs, character classes, comments, verbs and callouts keep
// their "$" characters, and option settings such as "(?m)", "(?-m)" and
// "(?m:...)" are followed through the groups that scope them.
QString anchorDollarsAtTextEnd(const QString &pattern);
