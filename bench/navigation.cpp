// Times the outline and navigation scans on documents at their size limits:
// fold regions, the symbol index, completion candidates and Replace All,
// on ordinary source and on inputs built to provoke backtracking.

#include "BenchSupport.h"

#include "editor/Completion.h"
#include "editor/Editor.h"
#include "editor/Folding.h"
#include "search/FindReplace.h"
#include "search/SymbolIndex.h"
#include "syntax/Syntax.h"

#include <QTextDocument>

namespace {

// The largest text whose document still gets fold regions: the document
// counts one separator beyond the text.
constexpr qsizetype foldableLength = foldingCharacterLimit - 1;

QString cSource(qsizetype length)
{
    // Braces also appear inside the comment and the string literal, so a scan that counts braces
    // meets some that are not code.
    const QString unit = QStringLiteral(
        "/* Sums the values { of the table } */\n"
        "static int total_of(const struct table *t, int n)\n"
        "{\n"
        "    int sum = 0;\n"
        "    for (int i = 0; i < n; ++i) {\n"
        "        if (t->values[i] > 0) {\n"
        "            sum += t->values[i];\n"
        "        }\n"
        "    }\n"
        "    printf(\"%d {\\n\", sum);\n"
        "    return sum;\n"
        "}\n\n");
    // The unit is handed to filled together with the target length.
    return filled(unit, length);
}

struct Input
{
    // The label printed for the input; an empty languageId leaves the editor without a language.
    QString name;
    QString text;
    QString languageId;
};

QList<Input> inputs()
{
    // Every input is built against foldableLength. Several are single lines with no break, or
    // repeat words and modifiers with no closing construct, to test the scans on their worst
    // inputs.
    return {
        {QStringLiteral("C source"), cSource(foldableLength), QStringLiteral("c")},
        {QStringLiteral("one line of words, no parenthesis"), filled(QStringLiteral("word "), foldableLength), QString()},
        {QStringLiteral("one line of words ending in a definition"),
         filled(QStringLiteral("word "), foldableLength - 12) + QStringLiteral("name() {\n}\n"), QString()},
        {QStringLiteral("one line of words and open parentheses"), filled(QStringLiteral("int f( "), foldableLength),
         QString()},
        {QStringLiteral("one line of modifiers ending in a declaration"),
         filled(QStringLiteral("static "), foldableLength - 16) + QStringLiteral(" function name\n"), QString()},
        {QStringLiteral("deep brace nesting"),
         filled(QStringLiteral("{\n"), foldableLength / 2) + filled(QStringLiteral("}\n"), foldableLength / 2),
         QStringLiteral("c")},
        {QStringLiteral("lines of type-like words"),
         filled(QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z\n"), foldableLength), QString()},
        {QStringLiteral("lines of type-like words before a parenthesis"),
         filled(QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y (z;\n"), foldableLength), QString()},
        {QStringLiteral("deep Python indentation"),
         [] {
             QString text;
             // Depth counts from 0 to 399 and wraps to 0, so indentation grows by one space per
             // line up to 399 spaces and then drops back.
             for (int depth = 0; text.size() < foldableLength; depth = (depth + 1) % 400)
                 text += QString(depth, QLatin1Char(' ')) + QStringLiteral("x\n");
             // The loop can pass the length by one line, so the text is cut back to it exactly;
             // the last line may be partial.
             text.truncate(foldableLength);
             return text;
         }(),
         QStringLiteral("python")},
        {QStringLiteral("Markdown headings"), filled(QStringLiteral("# a\n## b\n### c\ntext\n"), foldableLength),
         QStringLiteral("markdown")},
        {QStringLiteral("XML with unclosed tags"), filled(QStringLiteral("<item "), foldableLength), QStringLiteral("xml")},
        {QStringLiteral("XML elements"), filled(QStringLiteral("<item id=\"1\">x</item>\n"), foldableLength),
         QStringLiteral("xml")},
        {QStringLiteral("SQL statements"), filled(QStringLiteral("create or replace view v_total as select 1;\n"), foldableLength),
         QStringLiteral("sql")},
    };
}

void timeOutlineScans()
{
    out() << "Fold regions and symbol index (ms, median of 3; target 300 each)\n";
    for (const Input &input : inputs()) {
        // Each input gets a new editor, so the scans see only that input's text and language.
        Editor editor;
        editor.setPlainText(input.text);
        editor.syntax->setLanguage(input.languageId);

        qsizetype regionCount = 0;
        // foldRegions works on the editor, while collectSymbols below takes the raw text and
        // language id.
        const double foldTime = medianMilliseconds(3, [&] {
            // The count from the last run is printed beside the time, so a time can be judged
            // against how much the scan found.
            regionCount = foldRegions(&editor).size();
        });
        qsizetype symbolCount = 0;
        const double symbolTime = medianMilliseconds(3, [&] {
            symbolCount = collectSymbols(input.text, input.languageId).size();
        });
        out() << QStringLiteral("  %1 (%2 characters): foldRegions %3 (%4 regions), collectSymbols %5 (%6 symbols)\n")
                     .arg(input.name)
                     .arg(input.text.size())
                     .arg(foldTime, 0, 'f', 1)
                     .arg(regionCount)
                     .arg(symbolTime, 0, 'f', 1)
                     .arg(symbolCount);
        out().flush();
    }
}

void timeFoldAll()
{
    Editor editor;
    editor.setPlainText(cSource(foldableLength));
    editor.syntax->setLanguage(QStringLiteral("c"));
    int hidden = 0;
    // Single runs rather than medians, because folding changes the editor. Unfold All must follow
    // Fold All so that it has folds to undo.
    const double foldTime = millisecondsOf([&] { hidden = foldBlocks(&editor, true); });
    const double unfoldTime = millisecondsOf([&] { unfoldAll(&editor); });
    out() << QStringLiteral("Fold All Blocks on the C source: %1 ms (%2 lines hidden), Unfold All %3 ms\n")
                 .arg(foldTime, 0, 'f', 1)
                 .arg(hidden)
                 .arg(unfoldTime, 0, 'f', 1);
}

void timeCompletion()
{
    out() << "Completion (ms, median of 3; target 300 each)\n";
    const QList<std::pair<QString, QString>> documents{
        {QStringLiteral("C source"), cSource(completionScanLimit)},
        {QStringLiteral("distinct words"),
         [] {
             // Every word is distinct and begins with "a", the prefix passed to
             // completionCandidates.
             QString text;
             for (int i = 0; text.size() < completionScanLimit; ++i)
                 text += QStringLiteral("alpha%1 ").arg(i);
             return text;
         }()},
    };
    for (const auto &[name, text] : documents) {
        Editor editor;
        editor.setPlainText(text);
        editor.syntax->setLanguage(QStringLiteral("c"));
        qsizetype count = 0;
        const double time = medianMilliseconds(3, [&] { count = completionCandidates(&editor, QStringLiteral("a")).size(); });
        out() << QStringLiteral("  candidates on %1 (%2 characters): %3 (%4 candidates)\n")
                     .arg(name)
                     .arg(text.size())
                     .arg(time, 0, 'f', 1)
                     .arg(count);
    }

    // The line is a million letters, then a space and "b1".
    const QString longRun = filled(QStringLiteral("a"), 1000000) + QStringLiteral(" b1");
    QString prefix;
    const double prefixTime = medianMilliseconds(3, [&] { prefix = completionPrefix(longRun); });
    out() << QStringLiteral("  prefix after a line with a run of 1000000 letters: %1 (prefix %2)\n")
                 .arg(prefixTime, 0, 'f', 1)
                 .arg(prefix);
    const QString digitsThenLetters = filled(QStringLiteral("7"), 1000000) + QStringLiteral("ab");
    const double digitsTime = medianMilliseconds(3, [&] { prefix = completionPrefix(digitsThenLetters); });
    out() << QStringLiteral("  prefix after 1000000 digits: %1 (prefix %2)\n").arg(digitsTime, 0, 'f', 1).arg(prefix);
}

void timeReplaceAll()
{
    Editor oneLine;
    // 100,000 "x" on one line, against the same count spread over 100,000 lines below.
    oneLine.setPlainText(filled(QStringLiteral("x "), 200000));
    QString lineStatus;
    const double lineTime = millisecondsOf([&] {
        lineStatus = replaceAll(&oneLine, SearchOptions{QStringLiteral("x"), QStringLiteral("yy"), true, false});
    });
    out() << QStringLiteral("Replace All on one line: %1 ms (%2)\n").arg(lineTime, 0, 'f', 1).arg(lineStatus);

    Editor editor;
    editor.setPlainText(filled(QStringLiteral("x\n"), 200000));
    const SearchOptions options{QStringLiteral("x"), QStringLiteral("yy"), true, false};
    QString status;
    const double time = millisecondsOf([&] { status = replaceAll(&editor, options); });
    out() << QStringLiteral("Replace All on 100000 lines: %1 ms (%2)\n").arg(time, 0, 'f', 1).arg(status);

    // This runs on the same editor after the previous pass has turned every "x" into "yy", so
    // "(y)(y)" finds one match per line.
    const SearchOptions grouped{QStringLiteral("(y)(y)"), QStringLiteral("$2$1$0"), true, true};
    const double groupTime = millisecondsOf([&] { status = replaceAll(&editor, grouped); });
    out() << QStringLiteral("Replace All with groups: %1 ms (%2)\n").arg(groupTime, 0, 'f', 1).arg(status);
}

} // namespace

int main(int argc, char *argv[])
{
    // The editors created below need the application object to exist first.
    BenchApplication application(argc, argv);

    timeOutlineScans();
    timeFoldAll();
    timeCompletion();
    timeReplaceAll();
    // Printed last, so the peak covers every scan above.
    out() << QStringLiteral("Peak memory: %1 MiB\n").arg(peakMemoryMiB(), 0, 'f', 0);
    return 0;
}
