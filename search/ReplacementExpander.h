#pragma once

#include <QList>
#include <QRegularExpressionMatch>
#include <QString>

#include <map>

// Expands one replacement text against many matches of a regular expression,
// with the meaning expandReplacement gives it: "$n" stands for group n, the
// highest group numbers taken first, and inserts what the group covers in the
// original text. The replacement text is read once for each last captured
// group index met, not once for every match and every group.
class ReplacementExpander
{
public:
    ReplacementExpander(const QString &text, bool isRegularExpression);

    // The match was found in the searchable text of the original.
    QString expand(const QRegularExpressionMatch &match, QStringView original);

private:
    // A stretch of the replacement text taken as written, or a group reference.
    struct Piece
    {
        qsizetype start = 0;
        qsizetype length = 0;
        int group = -1;
    };

    // The pieces of the replacement text for matches whose last captured group
    // is the given one; empty when the pieces alone cannot say what the text
    // becomes.
    struct Template
    {
        QList<Piece> pieces;
        bool exact = true;
    };

    QString expandStepByStep(const QRegularExpressionMatch &match, QStringView original) const;
    const Template &templateFor(int lastGroup);
    Template parse(int lastGroup) const;
    int groupAt(qsizetype dollar, int lastGroup, qsizetype *referenceLength) const;

    QString replacementText;
    bool regularExpression;
    std::map<int, Template> templates;
};
