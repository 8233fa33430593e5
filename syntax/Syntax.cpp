// PLACEHOLDER: replaced by the highlighting work.
#include "syntax/Syntax.h"
Syntax::Syntax(QTextDocument *document) : QSyntaxHighlighter(document), debounceTimer(new QTimer(this)) {}
Syntax::~Syntax() = default;
void Syntax::retokenize() {}
bool Syntax::isInCommentOrString(int) const { return false; }
void Syntax::tokenizeCustom(const QString &, const QJsonObject &) {}
void Syntax::applyTheme(const Theme &) {}
void Syntax::highlightBlock(const QString &) {}
