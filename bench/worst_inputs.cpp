// The worst inputs we could generate within the program's own limits for the work
// that runs on the GUI thread when the user asks for it: fold regions and the
// fold commands, word completion, Find, Replace All and the custom-language
// lexer. Where a faster version replaced a slow one, both run here on the
// same input, and the ratio is slow / fast; the slow versions are the
// references the tests compare with (tests/References.h).

#include "BenchSupport.h"

#include "app/Window.h"
#include "editor/Completion.h"
#include "editor/Editor.h"
#include "editor/Folding.h"
#include "search/FindReplace.h"
#include "search/SearchRunner.h"
#include "syntax/CustomLexer.h"
#include "syntax/Syntax.h"
#include "tests/References.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>

#include <array>
#include <thread>

namespace {

// Builds lines of "x" indented by a depth that climbs one space per line and then drops straight
// back to zero. With period 3 that gives "x\n x\n  x\nx\n…". The loop tests the size before each
// append, so the text overshoots and is cut to exactly length, which may leave the last line
// partial.
QString staircase(qsizetype length, int period)
{
    QString text;
    for (int depth = 0; text.size() < length; depth = (depth + 1) % period)
        text += QString(depth, QLatin1Char(' ')) + QStringLiteral("x\n");
    text.truncate(length);
    return text;
}

// Like staircase, but the depth climbs to height and then walks back down one step per line
// instead of dropping. With height 2 the depths go 0,1,2,1,0,1,2,…; the step turns back up only at
// zero on the way down, so the first line at depth 0 keeps step 1.
QString sawtooth(qsizetype length, int height)
{
    QString text;
    for (int depth = 0, step = 1; text.size() < length; depth += step) {
        text += QString(depth, QLatin1Char(' ')) + QStringLiteral("x\n");
        if (depth == 0 && step < 0)
            step = 1;
        else if (depth == height)
            step = -1;
    }
    text.truncate(length);
    return text;
}

// Keeps the divisor at least 0.001 ms so that a fast run timed as zero still gives a finite
// figure: 5.0 before and 0 after prints "5000.0".
QString ratio(double before, double after)
{
    return QString::number(before / std::max(after, 0.001), 'f', 1);
}

// The largest text whose document still gets fold regions.
constexpr qsizetype foldableLength = foldingCharacterLimit - 1;

// Times foldRegions on an editor that is never shown. It then opens a shown window twice, first
// with a plain-text layout and then with the editor's own. Fold All is timed in both passes, while
// Unfold All and Fold Current Block are timed only in the second.
void timeFolding()
{
    struct Input
    {
        QString name;
        QString text;
        QString languageId;
    };
    // The brace-nesting text gives each half foldableLength / 2, so the openers and closers
    // together stay within the folding limit.
    const QList<Input> inputs{
        {"deep brace nesting", filled("{\n", foldableLength / 2) + filled("}\n", foldableLength / 2), "c"},
        {"brace pairs on lines", filled("{\n}\n", foldableLength), "c"},
        {"one line of opening braces", filled("{", foldableLength), "c"},
        {"empty lines", filled("\n", foldableLength), "python"},
        {"indentation staircase", staircase(foldableLength, 1400), "python"},
        {"indentation sawtooth", sawtooth(foldableLength, 60), "python"},
        {"indentation in and out every line", filled("x\n x\n", foldableLength), "python"},
        {"Markdown headings of every level", filled("# \n## \n### \n#### \n##### \n###### \n", foldableLength), "markdown"},
        {"Markdown headings only", filled("# \n", foldableLength), "markdown"},
        {"Markdown fences", filled("```\n# x\n", foldableLength), "markdown"},
        {"one Markdown line of hashes", filled("#", foldableLength), "markdown"},
    };

    out() << "Folding, 1,999,999 characters (ms): fold regions; in a shown window, each with its repaint, Fold All "
             "with the plain-text layout (before) and the editor's (after) and their ratio, then Unfold All and "
             "Fold Current Block with the cursor half-way\n";
    for (const Input &input : inputs) {
        Editor editor;
        editor.setPlainText(input.text);
        editor.syntax->setLanguage(input.languageId);
        qsizetype regions = 0;
        const double regionTime = millisecondsOf([&] {
            regions = foldRegions(&editor).size();
        });

        std::array<double, 2> foldAll{};
        double unfold = 0;
        double foldCurrent = 0;
        // true comes first, so foldAll[0] is the plain-layout time and foldAll[1] the
        // editor-layout time, matching the before/after order of the header.
        for (const bool plainLayout : {true, false}) {
            Window window;
            window.resize(900, 700);
            window.show();
            Editor *shown = window.currentEditor();
            // Swaps in a new document with the plain layout, and points the highlighter at it so
            // the text is still styled. The document is parented to the editor, so Qt deletes it
            // along with the editor.
            if (plainLayout) {
                auto *document = new QTextDocument(shown);
                document->setDocumentLayout(new QPlainTextDocumentLayout(document));
                shown->setDocument(document);
                shown->syntax->setDocument(document);
            }
            shown->setPlainText(input.text);
            shown->syntax->setLanguage(input.languageId);
            // Lets the layout and painting queued by setPlainText finish first, so the fold
            // timings cover only the fold and its own repaint.
            QCoreApplication::processEvents();
            foldAll[plainLayout ? 0 : 1] = millisecondsOf([&] {
                foldBlocks(shown, true);
                QCoreApplication::processEvents();
            });
            if (!plainLayout) {
                unfold = millisecondsOf([&] {
                    unfoldAll(shown);
                    QCoreApplication::processEvents();
                });
                // Puts the cursor on the middle block, e.g. block 500,000 of 1,000,000, so Fold
                // Current Block works half-way through the text.
                shown->setTextCursor(QTextCursor(shown->document()->findBlockByNumber(shown->blockCount() / 2)));
                foldCurrent = millisecondsOf([&] {
                    foldBlocks(shown, false);
                    QCoreApplication::processEvents();
                });
            }
            // Both passes leave the document unfolded and unmodified before the window goes out of
            // scope at the end of the loop body.
            unfoldAll(shown);
            shown->document()->setModified(false);
        }
        // The region time fills %2 and the region count fills %3, so each line reads "regions <ms>
        // (<count>)".
        out() << QStringLiteral("  %1: regions %2 (%3), Fold All %4, %5, %6, Unfold All %7, Fold Current %8\n")
                     .arg(input.name)
                     .arg(regionTime, 0, 'f', 1)
                     .arg(regions)
                     .arg(foldAll[0], 0, 'f', 1)
                     .arg(foldAll[1], 0, 'f', 1)
                     .arg(ratio(foldAll[0], foldAll[1]))
                     .arg(unfold, 0, 'f', 1)
                     .arg(foldCurrent, 0, 'f', 1);
        out().flush();
    }
}

// Each input is put in a C-language editor, and both the reference and the current completion are
// asked for candidates of the prefix "a". The printed count comes from the current one, because it
// runs second.
void timeCompletion()
{
    struct Input
    {
        QString name;
        QString text;
    };
    const QList<Input> inputs{
        {"distinct words", [] {
             QString text;
             // Grows the text until it reaches completionScanLimit, so it just passes the point
             // where the scan stops.
             for (int i = 0; text.size() < completionScanLimit; ++i)
                 text += QStringLiteral("alpha%1 ").arg(i);
             return text;
         }()},
        {"every word a candidate, 125,000 of them", [] {
             QString text;
             for (int i = 0; text.size() < completionScanLimit; ++i)
                 text += QStringLiteral("a%1%2 ").arg(QChar(0x4e00 + i % 20000)).arg(QChar(0x4e00 + i / 20000));
             return text;
         }()},
        {"candidates equal but for case", [] {
             QString text;
             for (int i = 0; text.size() < completionScanLimit; ++i)
                 text += QStringLiteral("%1%2 ").arg(QChar(i % 2 ? u'a' : u'A')).arg(QChar(0x4e00 + i / 2 % 20000));
             return text;
         }()},
        {"a 2,000,000-character document", filled("alpha beta gamma\n", 2000000)},
        {"a 100,000,000-character document", filled("alpha beta gamma\n", 100000000)},
    };

    out() << "Word completion, candidates for \"a\" (ms): before (the whole plain text, then cut), after, ratio\n";
    for (const Input &input : inputs) {
        Editor editor;
        editor.setPlainText(input.text);
        editor.syntax->setLanguage(QStringLiteral("c"));
        qsizetype count = 0;
        const double before = millisecondsOf([&] { count = Reference::completionCandidates(&editor, "a").size(); });
        const double after = millisecondsOf([&] { count = completionCandidates(&editor, "a").size(); });
        out() << QStringLiteral("  %1: %2, %3, %4 (%5 candidates)\n")
                     .arg(input.name)
                     .arg(before, 0, 'f', 1)
                     .arg(after, 0, 'f', 1)
                     .arg(ratio(before, after))
                     .arg(count);
        out().flush();
    }
}

// Runs the matching on a thread of its own, as the find dialog does, and
// records the longest stretch the calling thread spent without a break: the
// time outside run() between the start, each advance() and the end.
class StallRecorder : public SearchRunner
{
public:
    // The clock starts at construction, so the first stretch runs from here to the first run() or
    // advance().
    StallRecorder() { sinceBreak.start(); }

    // The work runs on its own thread while the calling thread blocks in join(). The clock
    // restarts afterwards, so the wait is never counted as a stretch. stop is never set, so the
    // work always runs to the end, and the call always reports true.
    bool run(const std::function<void(const std::atomic_bool &)> &work) override
    {
        noteStretch();
        std::atomic_bool stop = false;
        std::thread([&] { work(stop); }).join();
        sinceBreak.restart();
        return true;
    }
    // Both positions are ignored; each progress report only closes one stretch and opens the next.
    bool advance(qsizetype, qsizetype) override
    {
        noteStretch();
        sinceBreak.restart();
        return true;
    }
    // Closes the stretch that is still open, measured up to this call, before returning the
    // maximum.
    double longest()
    {
        noteStretch();
        return longestStretch;
    }

private:
    // Converts nanoseconds to milliseconds, e.g. 2,500,000 ns becomes 2.5.
    void noteStretch() { longestStretch = std::max(longestStretch, sinceBreak.nsecsElapsed() / 1e6); }

    QElapsedTimer sinceBreak;
    double longestStretch = 0;
};

// Each input gets two editors holding the same text, so that the reference search and the current
// one, which uses a StallRecorder, both start from the same state.
void timeFind()
{
    out() << "Find Next from the start (ms): before (the text widgets' document search), after, ratio\n";
    struct Input
    {
        QString name;
        QString text;
        SearchOptions options;
    };
    // In the third input the two equal branches of (a|a)+ give each run of 30 a's an exponential
    // number of ways to match. The "!" before each line end makes every one of those attempts
    // fail.
    const QList<Input> inputs{
        {"no match in 2,000,000 characters of short lines", filled("filler line\n", 2000000), {"needle", {}, false, false}},
        {"match at the end of 2,000,000 characters", filled("filler line\n", 2000000) + "needle", {"needle", {}, false, false}},
        {"the engine gives up on each of 300 lines", QString(30, QLatin1Char('a')).append("!\n").repeated(300),
         {"(a|a)+$", {}, false, true}},
    };
    for (const Input &input : inputs) {
        Editor before;
        before.setPlainText(input.text);
        Editor after;
        after.setPlainText(input.text);
        QString beforeStatus;
        QString afterStatus;
        const double beforeTime = millisecondsOf([&] { beforeStatus = Reference::findMatch(&before, input.options, false); });
        StallRecorder runner;
        const double afterTime = millisecondsOf([&] { afterStatus = findMatch(&after, input.options, false, runner); });
        out() << QStringLiteral("  %1: %2 (%3), %4 (%5), %6; after, longest stretch on the calling thread %7\n")
                     .arg(input.name)
                     .arg(beforeTime, 0, 'f', 1)
                     .arg(beforeStatus)
                     .arg(afterTime, 0, 'f', 1)
                     .arg(afterStatus)
                     .arg(ratio(beforeTime, afterTime))
                     .arg(runner.longest(), 0, 'f', 1);
        out().flush();
    }
}

// The three-argument replaceAll takes the recorder and reports how long the calling thread ran
// without a break. The status that is printed comes from the two-argument run.
void timeReplaceAll()
{
    out() << "Replace All (ms): total at once on the calling thread, as before; then with the matching on its own "
             "thread and the edit in slices, as now: total, and the longest stretch on the calling thread\n";
    struct Input
    {
        QString name;
        QString text;
        SearchOptions options;
    };
    // filled("x\n", 2000000) gives 1,000,000 two-character lines. The 20-character line gives
    // 100,000 matches and "xy\n" gives 666,666. The "(?m)^" input makes a zero-length match at
    // every line start, and "$2$1" swaps the two groups.
    const QList<Input> inputs{
        {"1,000,000 lines, a match on each", filled("x\n", 2000000), {"x", "yy", true, false}},
        {"1,000,000 lines, each match deleted", filled("x\n", 2000000), {"x", "", true, false}},
        {"1,000,000 line starts", filled("x\n", 2000000), {"(?m)^", "// ", true, true}},
        {"1,000,000 lines joined", filled("x\n", 2000000), {"\\n", "", true, true}},
        {"100,000 matches in 2,000,000 characters", filled("x..................\n", 2000000), {"x", "yy", true, false}},
        {"1,000,000 matches on one line", filled("x ", 2000000), {"x", "yy", true, false}},
        {"666,666 matches with groups", filled("xy\n", 2000000), {"(x)(y)", "$2$1", true, true}},
    };
    for (const Input &input : inputs) {
        Editor atOnce;
        atOnce.setPlainText(input.text);
        QString status;
        const double before = millisecondsOf([&] { status = replaceAll(&atOnce, input.options); });
        Editor sliced;
        sliced.setPlainText(input.text);
        StallRecorder runner;
        const double after = millisecondsOf([&] { replaceAll(&sliced, input.options, runner); });
        out() << QStringLiteral("  %1: %2; %3, longest stretch %4 (%5)\n")
                     .arg(input.name)
                     .arg(before, 0, 'f', 1)
                     .arg(after, 0, 'f', 1)
                     .arg(runner.longest(), 0, 'f', 1)
                     .arg(status);
        out().flush();
    }
}

QJsonObject definition(const QStringList &keywords, bool caseInsensitive)
{
    return QJsonObject{{QStringLiteral("keywords"), QJsonArray::fromStringList(keywords)},
                       {QStringLiteral("lineComment"), QStringLiteral("#")},
                       {QStringLiteral("blockCommentStart"), QStringLiteral("/*")},
                       {QStringLiteral("blockCommentEnd"), QStringLiteral("*/")},
                       {QStringLiteral("caseInsensitive"), caseInsensitive}};
}

// The suffix is i written in base 26 with the letters a–z, most significant digit first. It is
// padded on the left with 'k' up to length. For i = 27 the suffix is "bb", so with length 3 the
// word is "kbb". The isEmpty test makes i = 0 give "a" rather than an empty suffix.
QStringList letterKeywords(int count, int length)
{
    QStringList words;
    for (int i = 0; i < count; ++i) {
        QString suffix;
        for (int n = i; suffix.isEmpty() || n > 0; n /= 26)
            suffix.prepend(QChar(u'a' + n % 26));
        words.append(QString(length - suffix.size(), QLatin1Char('k')) + suffix);
    }
    return words;
}

// Keywords, keywords cut short, comments and other words, up to the length.
QString textOf(const QStringList &keywords, qsizetype length)
{
    QString text;
    for (int i = 0; text.size() < length; ++i) {
        // Steps through the keywords with a stride instead of in order. With 300 keywords, i = 1
        // picks 7919 % 300 = 119.
        const QString &word = keywords.at(i * 7919 % keywords.size());
        switch (i % 5) {
        // Drops the last character, giving a near-miss that must not be marked as a keyword.
        case 0: text += word.chopped(1) + QLatin1Char(' '); break;
        // Cases 1 and 2 place the keyword inside a line comment and inside a block comment. Cases
        // 3 and 4 place it bare, followed by a call-like "(x); ".
        case 1: text += QStringLiteral("# ") + word + QLatin1Char('\n'); break;
        case 2: text += QStringLiteral("/* ") + word + QStringLiteral(" */ "); break;
        default: text += word + QStringLiteral("(x); ");
        }
    }
    text.truncate(length);
    return text;
}

void timeCustomLexer()
{
    out() << "Custom-language lexer over 499,999 characters (ms): before (one pattern, compiled on every call), "
             "after (compiled on every call too), ratio\n";
    struct Input
    {
        QString name;
        QJsonObject record;
        QString text;
    };
    // Each keyword here is a prefix of the next, and the text is one long run of "+", so every
    // position could start several different matches.
    const QStringList punctuation{"+", "++", "+++", "++++", "+++++"};
    const QList<Input> inputs{
        {"one keyword, one comment marker",
         QJsonObject{{"keywords", QJsonArray{"task"}}, {"lineComment", "#"}},
         filled("task x # note\n", Syntax::maximumTextLength - 1)},
        {"300 keywords of 100 characters", definition(letterKeywords(300, 100), false),
         textOf(letterKeywords(300, 100), Syntax::maximumTextLength - 1)},
        {"1,000 keywords of 16 characters, ignoring case", definition(letterKeywords(1000, 16), true),
         textOf(letterKeywords(1000, 16), Syntax::maximumTextLength - 1)},
        {"2,000 keywords of 3 characters", definition(letterKeywords(2000, 3), false),
         textOf(letterKeywords(2000, 3), Syntax::maximumTextLength - 1)},
        {"keywords of punctuation over punctuation", definition(punctuation, false),
         filled("+", Syntax::maximumTextLength - 1)},
        {"2,000 keywords of 100 characters (too large for one pattern)", definition(letterKeywords(2000, 100), true),
         textOf(letterKeywords(2000, 100), Syntax::maximumTextLength - 1)},
    };
    for (const Input &input : inputs) {
        // Both lexers read the same Language, built once from the record, so only the lexing
        // differs between the two timings.
        const Language language(input.record);
        qsizetype beforeSpans = 0;
        qsizetype afterSpans = 0;
        const double before = millisecondsOf([&] { beforeSpans = Reference::customLanguageSpans(input.text, language).size(); });
        const double after = millisecondsOf([&] { afterSpans = customLexerSpans(input.text, language).size(); });
        // Builds a lexer and drops it at once, to time its construction apart from the lexing.
        const double building = millisecondsOf([&] { CustomLexer lexer(language); });
        // If the reference cannot build its single pattern, it produces no spans, so the before
        // count and the ratio are replaced with text and "-".
        const bool refused = !Reference::customLanguagePattern(language).isValid();
        out() << QStringLiteral("  %1: %2 (%3), %4 (%5 spans), %6; building the lexer alone %7\n")
                     .arg(input.name)
                     .arg(before, 0, 'f', 1)
                     .arg(refused ? QStringLiteral("pattern refused, no spans") : QStringLiteral("%1 spans").arg(beforeSpans))
                     .arg(after, 0, 'f', 1)
                     .arg(afterSpans)
                     .arg(refused ? QStringLiteral("-") : ratio(before, after))
                     .arg(building, 0, 'f', 2);
        out().flush();
    }
}

} // namespace

// With section names (folding, completion, find, replace, lexer) as
// arguments, only those run.
int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    // Leaves out the program name. With no arguments, every section runs; names that match no
    // section are ignored.
    const QStringList chosen = QCoreApplication::arguments().mid(1);
    const QList<std::pair<QString, void (*)()>> sections{{"folding", timeFolding}, {"completion", timeCompletion},
                                                         {"find", timeFind},       {"replace", timeReplaceAll},
                                                         {"lexer", timeCustomLexer}};
    for (const auto &[name, section] : sections) {
        if (chosen.isEmpty() || chosen.contains(name))
            section();
    }
    // Printed once at the end, so the figure covers every section that ran.
    out() << QStringLiteral("Peak memory: %1 MiB\n").arg(peakMemoryMiB(), 0, 'f', 0);
    return 0;
}
