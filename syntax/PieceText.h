#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A text kept as a list of pieces, each a stretch of an implicitly shared
// string. A copy shares the list and the strings, so it costs the same for
// a text of any length; changing either copy afterwards leaves the other as
// it was, on whatever thread it is read, since a string that another copy
// holds is never written to but copied first.
//
// Positions and lengths are in UTF-16 code units.
class PieceText
{
public:
    // Pieces of this length or shorter are joined with their neighbours
    // and copied out of much longer strings: that copy is the most an edit
    // costs besides the text it adds.
    static constexpr qsizetype shortPiece = 1 << 14;

    PieceText() = default;
    // A text of one piece that shares the string; implicit, so that a
    // QString may be given wherever a PieceText is taken.
    PieceText(const QString &text);

    qsizetype size() const { return length; }
    bool isEmpty() const { return length == 0; }
    QChar at(qsizetype position) const;

    // Replaces `removed` code units from `position` on by `added`, which
    // becomes a piece of its own unless it joins a short neighbour.
    // Positions past the end count as the end.
    void replace(qsizetype position, qsizetype removed, const QString &added);

    // The whole text in one string: the shared string itself when it is
    // one piece all of it, otherwise a copy. Null for an empty text.
    QString toString() const;
    // A copy of `count` code units from `position` on.
    QString mid(qsizetype position, qsizetype count) const;

    qsizetype pieceCount() const { return pieces.size(); }
    QStringView piece(qsizetype index) const { return pieces.at(index).view(); }

private:
    struct Piece
    {
        QString string;
        qsizetype start = 0;
        qsizetype length = 0;

        QStringView view() const { return QStringView(string).sliced(start, length); }
        bool isWholeString() const { return start == 0 && length == string.size(); }
    };

    qsizetype splitAt(qsizetype position);
    bool joinWithNext(qsizetype index);
    void ownIfShort(qsizetype index);

    QList<Piece> pieces;
    qsizetype length = 0;
};
