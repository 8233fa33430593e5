#include "syntax/TokenSpan.h"

const QStringList &tokenKinds()
{
    static const QStringList kinds = {
        QStringLiteral("comment"), QStringLiteral("string"),   QStringLiteral("keyword"),
        QStringLiteral("number"),  QStringLiteral("markup"),   QStringLiteral("function"),
        QStringLiteral("type"),    QStringLiteral("operator"), QStringLiteral("variable"),
    };
    return kinds;
}
