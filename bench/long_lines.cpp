// Typing at the end of one very long line, as in a minified file: 200,000
// characters of JSON, 200,000 of JavaScript and 100,000 of CSV, each with
// Word Wrap off and on. Each keystroke is timed on the GUI thread from the
// key event until the view has painted, in the editor (coloured, in its
// window) and in a bare QPlainTextEdit with the same text and wrap mode, in
// the same run; the medians and their ratio are printed.
//
//   bench_long_lines                  every line, wrap off and on
//   bench_long_lines LANGUAGE WRAP    one line ("json", "javascript" or "csv";
//                                     "on" or "off"), for a profiler

#include "BenchSupport.h"

#include "app/Window.h"
#include "editor/Editor.h"
#include "editor/EditingAids.h"
#include "syntax/Syntax.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

namespace {

constexpr int keystrokes = 60;

QString minifiedJavaScript(qsizetype length)
{
    QString text;
    for (int i = 0; text.size() < length; ++i) {
        text += QStringLiteral("function f%1(a,b){var c=a*%2+b;if(c>%3){return\"big \"+c}return c/2}"
                               "var v%1=f%1(%1,0x%2);")
                    .arg(i)
                    .arg(i % 97 + 1)
                    .arg(i * 13 % 1000);
    }
    text.truncate(length);
    return text;
}

QString csvLine(qsizetype length)
{
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral("%1,\"two, %1\",%2.5,six,\"seven\",").arg(i).arg(i % 100);
    text.truncate(length);
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Types at the end of the line, each keystroke until painted.
std::vector<double> typeAtEnd(QPlainTextEdit *edit, const std::function<void()> &afterEach = {})
{
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    QCoreApplication::processEvents();
    return typeAndTakeBack(edit, keystrokes, afterEach);
}

struct Result
{
    double bare = 0;
    double ours = 0;
};

Result measure(const QString &languageId, const QString &text, bool wrap)
{
    Result result;
    {
        QPlainTextEdit bare;
        bare.resize(1000, 700);
        bare.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        bare.setPlainText(text);
        bare.show();
        if (!QTest::qWaitForWindowExposed(&bare))
            return result;
        result.bare = median(typeAtEnd(&bare));
    }

    Preferences::setWrap(wrap);
    Window window;
    window.resize(1000, 700);
    Editor *editor = showInWindow(window, languageId, text);
    if (!editor)
        return result;
    // The highlighter's own re-tokenising after a pause is not part of a
    // keystroke; its answers arrive on their own.
    result.ours = median(typeAtEnd(editor, [editor] { editor->syntax->debounceTimer->stop(); }));
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    scriptTokenizer()->evaluationError();

    struct Line
    {
        QString name;
        QString languageId;
        QString text;
    };
    const QList<Line> lines = {
        {QStringLiteral("JSON 200,000"), QStringLiteral("json"), jsonRecords(200000, true)},
        {QStringLiteral("JS 200,000"), QStringLiteral("javascript"), minifiedJavaScript(200000)},
        {QStringLiteral("CSV 100,000"), QStringLiteral("csv"), csvLine(100000)},
    };
    const QStringList arguments = QCoreApplication::arguments();
    out() << "Keystroke at the end of one long line, key event to painted view, median of " << keystrokes << '\n';
    for (const Line &line : lines) {
        for (const bool wrap : {false, true}) {
            if (arguments.size() == 3
                && (arguments.at(1) != line.languageId || arguments.at(2) != (wrap ? QLatin1String("on") : QLatin1String("off"))))
                continue;
            const Result result = measure(line.languageId, line.text, wrap);
            out() << QStringLiteral("%1 wrap %2  editor %3 ms, bare QPlainTextEdit %4 ms: %5x\n")
                         .arg(line.name, -13)
                         .arg(wrap ? QStringLiteral("on ") : QStringLiteral("off"))
                         .arg(result.ours, 7, 'f', 2)
                         .arg(result.bare, 7, 'f', 2)
                         .arg(result.bare > 0 ? result.ours / result.bare : 0, 0, 'f', 2);
            out().flush();
        }
    }
    return 0;
}
