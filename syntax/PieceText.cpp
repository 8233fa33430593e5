#include "syntax/PieceText.h"

#include <utility>

PieceText::PieceText(const QString &text)
    : length(text.size())
{
    if (!text.isEmpty())
        pieces.append({text, 0, text.size()});
}

QChar PieceText::at(qsizetype position) const
{
    for (const Piece &piece : pieces) {
        if (position < piece.length)
            return piece.view().at(position);
        position -= piece.length;
    }
    return {};
}

void PieceText::replace(qsizetype position, qsizetype removed, const QString &added)
{
    position = qBound<qsizetype>(0, position, length);
    removed = qBound<qsizetype>(0, removed, length - position);
    if (removed == 0 && added.isEmpty())
        return;

    const qsizetype first = splitAt(position);
    pieces.remove(first, splitAt(position + removed) - first);
    length -= removed;
    if (!added.isEmpty()) {
        pieces.insert(first, {added, 0, added.size()});
        length += added.size();
        joinWithNext(first);
    }
    // Without this every keystroke would leave a piece behind, and a short
    // stretch of a long string would keep all of it alive.
    const qsizetype before = first - 1;
    joinWithNext(before);
    for (qsizetype index = before; index <= before + 2; ++index)
        ownIfShort(index);
}

QString PieceText::toString() const
{
    if (pieces.size() == 1 && pieces.first().isWholeString())
        return pieces.first().string;
    QString text;
    if (length == 0)
        return text;
    text.reserve(length);
    for (const Piece &piece : pieces)
        text.append(piece.view());
    return text;
}

QString PieceText::mid(qsizetype position, qsizetype count) const
{
    QString text;
    text.reserve(count);
    for (const Piece &piece : pieces) {
        if (count <= 0)
            break;
        if (position >= piece.length) {
            position -= piece.length;
            continue;
        }
        const qsizetype taken = qMin(count, piece.length - position);
        text.append(piece.view().sliced(position, taken));
        count -= taken;
        position = 0;
    }
    return text;
}

// The index of the piece that begins at the position, splitting the piece
// that holds it in two; the number of pieces for the end.
qsizetype PieceText::splitAt(qsizetype position)
{
    qsizetype start = 0;
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        if (position == start)
            return index;
        const qsizetype end = start + pieces.at(index).length;
        if (position < end) {
            Piece tail = pieces.at(index);
            tail.start += position - start;
            tail.length = end - position;
            pieces[index].length = position - start;
            pieces.insert(index + 1, std::move(tail));
            return index + 1;
        }
        start = end;
    }
    return pieces.size();
}

bool PieceText::joinWithNext(qsizetype index)
{
    if (index < 0 || index + 1 >= pieces.size())
        return false;
    // Held while the piece before grows: it may share that piece's string.
    const Piece next = pieces.at(index + 1);
    if (pieces.at(index).length + next.length > shortPiece)
        return false;
    ownIfShort(index);
    // A string that another copy holds is copied here, never written to.
    Piece &joined = pieces[index];
    joined.string.append(next.view());
    joined.length += next.length;
    pieces.removeAt(index + 1);
    return true;
}

void PieceText::ownIfShort(qsizetype index)
{
    if (index < 0 || index >= pieces.size())
        return;
    const Piece &piece = pieces.at(index);
    if (piece.length > shortPiece || piece.isWholeString())
        return;
    const qsizetype pieceLength = piece.length;
    QString own = piece.view().toString();
    pieces[index] = {std::move(own), 0, pieceLength};
}
