/*
 * Maps token kinds to their lowercase names and back through one list, whose order matches the
 * first nine enum values.
 */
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

QString tokenKindName(TokenKind kind)
{
    // Other's index 9 lies past the list, so value() returns an empty string.
    return tokenKinds().value(int(kind));
}

TokenKind tokenKindNamed(QStringView name)
{
    const qsizetype index = tokenKinds().indexOf(name);
    // An unknown name gives index -1, hence Other.
    return index < 0 ? TokenKind::Other : TokenKind(index);
}
