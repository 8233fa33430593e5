#include "search/FindReplace.h"

#include "editor/Editor.h"
#include "search/ReplacementExpander.h"
#include "search/SearchRunner.h"
#include "search/TextEndAnchors.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString tooComplexStatus = QStringLiteral("The pattern is too complex to search this text.");
const QString searchStoppedStatus = QStringLiteral("Search stopped.");
const QString nothingReplaced = QStringLiteral(" Nothing was replaced.");
const QString replaceAllStoppedStatus = QStringLiteral("Replace All stopped.") + nothingReplaced;

// What a search came to. The engine gives up on an expression that needs too
// much backtracking for the text; what lies beyond that point is unknown.
enum class Outcome { Found, NotFound, GaveUp, Stopped };

struct FoundMatch
{
    Outcome outcome = Outcome::NotFound;
    int start = 0;
    int length = 0;
};

// Whether a global match ended because the engine gave up: its iterator then
// turns invalid. So it does after an empty match at the very end of the
// text, where the next attempt would start beyond the text.
bool engineGaveUp(const QRegularExpressionMatchIterator &matches, qsizetype lastEnd, bool lastWasEmpty, qsizetype textSize)
{
    return !matches.isValid() && !(lastWasEmpty && lastEnd == textSize);
}

// One line of the document searched as the text widgets' own document search
// does, read as searchableText reads it: forward, the first match that
// starts at or after the offset; backward, of the matches found scanning the
// line from its start, the last that starts at or before it. Unlike that
// search, which takes a line the engine gave up on for one without a match,
// this one tells them apart.
FoundMatch matchInLine(const QString &line, const QRegularExpression &expression, qsizetype offset, bool backward)
{
    const QString text = searchableText(line);
    // The engine refuses text that is not whole UTF-16 and finds nothing in it.
    if (!QStringView(text).isValidUtf16())
        return {};
    if (!backward) {
        // Nor does it start a search inside a character.
        if (offset < text.size() && text.at(offset).isLowSurrogate())
            return {};
        const QRegularExpressionMatch match = expression.match(text, offset);
        if (match.hasMatch())
            return {Outcome::Found, int(match.capturedStart()), int(match.capturedLength())};
        return {match.isValid() ? Outcome::NotFound : Outcome::GaveUp};
    }
    FoundMatch found;
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart() > offset)
            return found;
        found = {Outcome::Found, int(match.capturedStart()), int(match.capturedLength())};
    }
    const bool gaveUp = engineGaveUp(matches, found.start + found.length, found.outcome == Outcome::Found && found.length == 0,
                                     text.size());
    return gaveUp ? FoundMatch{Outcome::GaveUp} : found;
}

// Consecutive lines in the order a search visits them, with their positions.
struct Lines
{
    QStringList texts;
    QList<int> positions;
};

// The lines from the block on in the search's direction, about as many
// characters as asked (at least one line), leaving the block after them.
Lines takeLines(QTextBlock &block, bool backward, qsizetype characters)
{
    Lines lines;
    qsizetype taken = 0;
    while (block.isValid() && (lines.texts.isEmpty() || taken < characters)) {
        lines.texts.append(block.text());
        lines.positions.append(block.position());
        taken += block.length();
        block = backward ? block.previous() : block.next();
    }
    return lines;
}

// Searches the document from the position, line by line as the text widgets'
// own search does, handing the lines to the runner in batches that grow, so
// that a match near the start costs little and the user can stop a long search.
FoundMatch searchDocument(QTextDocument *document, const QRegularExpression &expression, int from, bool backward,
                          SearchRunner &runner)
{
    // A backward search looks at what lies before the position.
    const int position = backward ? from - 1 : from;
    if (position < 0)
        return {};
    QTextBlock block = document->findBlock(position);
    qsizetype firstOffset = position - block.position();
    for (qsizetype characters = 1 << 16; block.isValid(); characters = std::min<qsizetype>(characters * 2, 1 << 22)) {
        const Lines lines = takeLines(block, backward, characters);
        struct LineMatch
        {
            FoundMatch match;
            qsizetype line = 0;
        };
        auto found = std::make_shared<LineMatch>();
        const bool finished = runner.run([=](const std::atomic_bool &stop) {
            for (qsizetype i = 0; i < lines.texts.size() && !stop; ++i) {
                const QString &text = lines.texts.at(i);
                const qsizetype offset = i == 0 && firstOffset >= 0 ? firstOffset : backward ? text.size() : 0;
                *found = {matchInLine(text, expression, offset, backward), i};
                if (found->match.outcome != Outcome::NotFound)
                    return;
            }
        });
        if (!finished)
            return {Outcome::Stopped};
        if (found->match.outcome == Outcome::Found)
            found->match.start += lines.positions.at(found->line);
        if (found->match.outcome != Outcome::NotFound)
            return found->match;
        firstOffset = -1;
    }
    return {};
}

// Runs one piece of matching through the runner; nothing when the user stopped it.
template <typename Result, typename Work>
std::optional<Result> runMatching(SearchRunner &runner, Work work)
{
    auto result = std::make_shared<Result>();
    if (!runner.run([result, work](const std::atomic_bool &stop) { *result = work(stop); }))
        return std::nullopt;
    return std::move(*result);
}

// Where a cursor position ends up once the replacements are made one by one,
// from the last to the first: text before a match keeps its place, text after
// it shifts, and a position inside or at the edge of a match lands after the
// replacement text.
int positionAfter(int position, const QList<PendingReplacement> &pending)
{
    for (auto entry = pending.crbegin(); entry != pending.crend(); ++entry) {
        if (position < entry->start)
            continue;
        if (position <= entry->start + entry->length)
            position = entry->start + int(entry->text.size());
        else
            position += int(entry->text.size()) - entry->length;
    }
    return position;
}

// Consecutive matches whose gaps hold no line break, with the text that
// replaces the stretch they cover. Matches that hold line breaks themselves
// can make a run over many lines: a run stops after a bounded number of them,
// so that joining a million lines makes many small edits, not one that keeps
// the window waiting.
struct Run
{
    int start = 0;
    int end = 0;
    qsizetype lineBreaks = 0;
    QString replacement;
};

constexpr qsizetype maximumLineBreaksPerRun = 64;

// The runs of the matches in the document's raw text, where a line break is a
// paragraph separator and the text between the matches is kept exactly as it
// is: the searchable text the matches were found in has its no-break spaces
// turned into ordinary spaces.
QList<Run> runsOf(const QString &rawText, const QList<PendingReplacement> &pending)
{
    QList<Run> runs;
    for (const PendingReplacement &entry : pending) {
        const QStringView gap = runs.isEmpty()
                                    ? QStringView()
                                    : QStringView(rawText).mid(runs.last().end, entry.start - runs.last().end);
        if (runs.isEmpty() || runs.last().lineBreaks >= maximumLineBreaksPerRun || gap.contains(QChar::ParagraphSeparator))
            runs.append({entry.start, entry.start, 0, QString()});
        else
            runs.last().replacement += gap;
        Run &run = runs.last();
        run.replacement += entry.text;
        run.end = entry.start + entry.length;
        run.lineBreaks += QStringView(rawText).mid(entry.start, entry.length).count(QChar::ParagraphSeparator);
    }
    return runs;
}

qsizetype commonPrefixLength(QStringView left, QStringView right)
{
    const auto ends = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    return ends.first - left.begin();
}

qsizetype commonSuffixLength(QStringView left, QStringView right)
{
    const auto ends = std::mismatch(left.rbegin(), left.rend(), right.rbegin(), right.rend());
    return ends.first - left.rbegin();
}

// Makes the replacements in the document's raw text as one undoable edit that
// leaves every line break between the matches in place: rebuilding the
// document's lines costs far more than the replacements themselves, so each
// run of matches on a line is replaced by one insertion, from the last run to
// the first. The editor's cursor ends where match-by-match edits would have
// left it.
//
// A million lines take seconds even so, and the edit must stay on the
// thread of the document: it goes in slices, each joined to the edit before
// it, and between them the runner shows how far it has come. When the user
// stops it, the slices done are undone and false is returned.
bool applyReplacements(Editor *editor, const QString &text, const QList<PendingReplacement> &pending,
                       SearchRunner &runner)
{
    const QList<Run> runs = runsOf(text, pending);

    const QTextCursor before = editor->textCursor();
    const int anchorBefore = before.anchor();
    const int positionBefore = before.position();
    const int anchor = positionAfter(anchorBefore, pending);
    const int position = positionAfter(positionBefore, pending);

    QTextCursor cursor(editor->document());
    cursor.setPosition(runs.first().start);
    cursor.setPosition(runs.last().end, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    constexpr qsizetype runsPerSlice = 1000;
    cursor.beginEditBlock();
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        if (const qsizetype done = run - runs.crbegin(); done > 0 && done % runsPerSlice == 0) {
            cursor.endEditBlock();
            if (!runner.advance(done, runs.size())) {
                QTextDocument *document = editor->document();
                document->undo();
                document->clearUndoRedoStacks(QTextDocument::RedoStack);
                QTextCursor restored(document);
                restored.setPosition(anchorBefore);
                restored.setPosition(positionBefore, QTextCursor::KeepAnchor);
                editor->setTextCursor(restored);
                return false;
            }
            cursor.joinPreviousEditBlock();
        }
        const QStringView removed = QStringView(text).mid(run->start, run->end - run->start);
        const QStringView inserted = run->replacement;
        // Text the run begins or ends with either way stays; a run replaced by
        // itself is still replaced, so that it counts as an edit.
        const bool unchanged = removed == inserted;
        const qsizetype kept = unchanged ? 0 : commonPrefixLength(removed, inserted);
        const qsizetype keptAtEnd = unchanged ? 0 : commonSuffixLength(removed.mid(kept), inserted.mid(kept));
        cursor.setPosition(run->start + int(kept));
        cursor.setPosition(run->end - int(keptAtEnd), QTextCursor::KeepAnchor);
        const qsizetype length = inserted.size() - kept - keptAtEnd;
        cursor.insertText(length == inserted.size() ? run->replacement : inserted.mid(kept, length).toString(), format);
    }
    cursor.endEditBlock();

    QTextCursor after = editor->textCursor();
    after.setPosition(anchor);
    after.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(after);
    return true;
}

} // namespace

QString searchableText(QString text)
{
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QRegularExpression searchExpression(const SearchOptions &options)
{
    // Find text taken from a selection holds what the document holds; the
    // pattern of a regular expression is the user's own and stays as typed.
    const QString pattern = options.regularExpression ? anchorDollarsAtTextEnd(options.findText)
                                                      : QRegularExpression::escape(searchableText(options.findText));
    return QRegularExpression(pattern, options.caseSensitive ? QRegularExpression::NoPatternOption
                                                             : QRegularExpression::CaseInsensitiveOption);
}

bool isUsable(const SearchOptions &options, const QRegularExpression &expression)
{
    return !options.findText.isEmpty() && expression.isValid();
}

QStringView capturedIn(QStringView original, const QRegularExpressionMatch &match, int group)
{
    const qsizetype start = match.capturedStart(group);
    if (start < 0)
        return {};
    return original.sliced(start, match.capturedLength(group));
}

QString expandReplacement(const QString &replacementText, const QRegularExpressionMatch &match,
                          QStringView original, const SearchOptions &options)
{
    if (!options.regularExpression)
        return replacementText;
    QString text = replacementText;
    for (int group = match.lastCapturedIndex(); group >= 0; --group)
        text.replace(QLatin1Char('$') + QString::number(group), capturedIn(original, match, group).toString());
    return text;
}

QString findMatch(Editor *editor, const SearchOptions &options, bool backward)
{
    SearchRunner atOnce;
    return findMatch(editor, options, backward, atOnce);
}

QString findMatch(Editor *editor, const SearchOptions &options, bool backward, SearchRunner &runner)
{
    const QRegularExpression expression = searchExpression(options);
    if (!isUsable(options, expression))
        return QStringLiteral("Enter a valid search pattern.");

    QTextDocument *document = editor->document();
    const QTextCursor cursor = editor->textCursor();
    FoundMatch found =
        searchDocument(document, expression, backward ? cursor.selectionStart() : cursor.selectionEnd(), backward, runner);
    if (found.outcome == Outcome::NotFound) {
        QTextCursor wrapped(document);
        wrapped.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        found = searchDocument(document, expression, wrapped.position(), backward, runner);
    }
    switch (found.outcome) {
    case Outcome::Found: {
        QTextCursor match(document);
        match.setPosition(found.start);
        match.setPosition(found.start + found.length, QTextCursor::KeepAnchor);
        editor->setTextCursor(match);
        return QStringLiteral("Match found");
    }
    case Outcome::NotFound:
        return QStringLiteral("No match");
    case Outcome::GaveUp:
        return tooComplexStatus;
    case Outcome::Stopped:
        break;
    }
    return searchStoppedStatus;
}

QString replaceCurrent(Editor *editor, const SearchOptions &options)
{
    SearchRunner atOnce;
    return replaceCurrent(editor, options, atOnce);
}

QString replaceCurrent(Editor *editor, const SearchOptions &options, SearchRunner &runner)
{
    const QRegularExpression expression = searchExpression(options);
    if (!isUsable(options, expression))
        return {};

    // The selection as the document holds it, and as the search reads it.
    QTextCursor cursor = editor->textCursor();
    const QString selected = cursor.selectedText();
    const QString searched = searchableText(selected);
    struct Verdict
    {
        Outcome outcome = Outcome::NotFound;
        QString replacement;
    };
    const std::optional<Verdict> verdict = runMatching<Verdict>(runner, [=](const std::atomic_bool &) {
        const QRegularExpressionMatch match = expression.match(searched);
        if (!match.isValid() && QStringView(searched).isValidUtf16())
            return Verdict{Outcome::GaveUp, {}};
        if (!match.hasMatch() || match.capturedLength() != searched.size())
            return Verdict{};
        return Verdict{Outcome::Found, expandReplacement(options.replacementText, match, selected, options)};
    });
    if (!verdict)
        return searchStoppedStatus;
    if (verdict->outcome == Outcome::GaveUp)
        return tooComplexStatus;
    if (cursor.hasSelection() && verdict->outcome == Outcome::Found) {
        cursor.insertText(verdict->replacement);
        editor->setTextCursor(cursor);
    }
    return findMatch(editor, options, false, runner);
}

QString replaceAll(Editor *editor, const SearchOptions &options)
{
    SearchRunner atOnce;
    return replaceAll(editor, options, atOnce);
}

QString replaceAll(Editor *editor, const SearchOptions &options, SearchRunner &runner)
{
    const QRegularExpression expression = searchExpression(options);
    if (!isUsable(options, expression))
        return {};

    // The toolkit's plain text would read a line separator as a line break,
    // where Next and Replace read it as itself.
    const QString rawText = editor->document()->toRawText();
    const QString text = searchableText(rawText);
    struct Collected
    {
        QList<PendingReplacement> pending;
        bool gaveUp = false;
    };
    const std::optional<Collected> collected = runMatching<Collected>(runner, [=](const std::atomic_bool &stop) {
        Collected result;
        ReplacementExpander expander(options.replacementText, options.regularExpression);
        QRegularExpressionMatchIterator matches = expression.globalMatch(text);
        while (matches.hasNext() && !stop) {
            const QRegularExpressionMatch match = matches.next();
            result.pending.append(
                {qint32(match.capturedStart()), qint32(match.capturedLength()), expander.expand(match, rawText)});
        }
        // The matches after the point where the engine gave up are unknown.
        // Text that is not whole UTF-16 has no matches at all.
        const PendingReplacement last = result.pending.value(result.pending.size() - 1, {-1, -1, {}});
        result.gaveUp = QStringView(text).isValidUtf16()
                        && engineGaveUp(matches, last.start + last.length, last.length == 0, text.size());
        return result;
    });
    if (!collected)
        return replaceAllStoppedStatus;
    if (collected->gaveUp)
        return tooComplexStatus + nothingReplaced;

    if (!collected->pending.isEmpty() && !applyReplacements(editor, rawText, collected->pending, runner))
        return replaceAllStoppedStatus;
    return QStringLiteral("%1 replacements").arg(collected->pending.size());
}
