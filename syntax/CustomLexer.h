#pragma once

#include "syntax/TokenSpan.h"

#include <QList>
#include <QString>

class Language;

// The lexer of a custom language: line comments, block comments and
// keywords, tried in that order at each position of the text, each match
// taken whole before the scan goes on after it. Keywords are whole words: no
// letter, number or underscore may come right before or after one. With
// caseInsensitive, markers and keywords match in any letter case.
//
// One regular expression made of every marker and keyword would say the same,
// but the engine refuses such a pattern once the keyword list is long, so the
// keywords go into a tree of their code units instead. The results are those
// of that pattern wherever the engine compiles it.
class CustomLexer
{
public:
    explicit CustomLexer(const Language &language);

    QList<TokenSpan> spans(const QString &text) const;

private:
    // A keyword tree node: its children are edges[firstEdge, firstEdge + edgeCount),
    // sorted by code unit; keyword is the list position of the first keyword
    // that ends here, or -1, and firstBelow the first list position of any
    // keyword that ends here or further down.
    struct Node
    {
        int firstEdge = 0;
        int edgeCount = 0;
        int keyword = -1;
        int firstBelow = -1;
    };
    struct Edge
    {
        char16_t unit = 0;
        int child = 0;
    };
    struct Keyword
    {
        QString text;
        int index = 0;
    };

    int addNode(const QList<Keyword> &keywords, qsizetype from, qsizetype to, qsizetype depth);
    int child(int node, char16_t unit) const;
    qsizetype keywordLengthAt(QStringView folded, QStringView text, qsizetype position) const;
    qsizetype commentEndAt(QStringView folded, QStringView text, qsizetype position) const;
    QString folded(const QString &text) const;

    bool caseInsensitive = false;
    QString lineComment;
    QString blockStart;
    QString blockEnd;
    QList<Node> nodes;
    QList<Edge> edges;
};

// The custom language's spans of the text, in order.
QList<TokenSpan> customLexerSpans(const QString &text, const Language &language);
