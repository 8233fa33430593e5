// How much of highlighting is spent on the GUI thread: for generated samples
// of six languages, the tokenizer's work on its own thread (the aeTokens()
// call and the conversion of its result into spans), then re-colouring the
// document on the GUI thread (when few blocks change colour, when all do,
// and through the base class's own whole-document pass); then the cost of
// one keystroke in a long document, from the key event to the repaint, and
// what moving the spans with a keystroke costs at 350 KB and at the length
// limit.

#include "BenchSupport.h"

#include "editor/Editor.h"
#include "languages/Languages.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/SpanEdits.h"
#include "syntax/Syntax.h"
#include "syntax/Themes.h"

#include <QJsonObject>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// Repeats the snippet until the text reaches the size, filling its
// placeholders so that no two copies are identical: @N the copy's number,
// @A and @B small numbers derived from it, @H a hexadecimal constant.
QString generate(const QString &header, const QString &snippet, const QString &footer, int bytes)
{
    QString text = header;
    for (int n = 1; text.size() + footer.size() < bytes; ++n) {
        QString copy = snippet;
        copy.replace(QStringLiteral("@N"), QString::number(n));
        copy.replace(QStringLiteral("@A"), QString::number(n * 7 % 1000));
        copy.replace(QStringLiteral("@B"), QString::number(n * 13 % 97 + 1));
        copy.replace(QStringLiteral("@H"), QString::number(n * 2654435761u, 16));
        text += copy;
    }
    return text + footer;
}

QString cppSample(int bytes)
{
    return generate(QStringLiteral(R"(#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ledger {

)"),
                    QStringLiteral(R"(// Mixes the bytes of block @N into a running checksum.
static std::uint32_t checksum@N(const std::vector<std::uint8_t> &bytes, int seed = @A)
{
    std::uint32_t sum = seed;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        sum = (sum << 5) + sum + bytes[i]; /* shift-and-add mix */
        if (sum % @B == 0)
            std::printf("block @N: %u\n", sum);
    }
    return sum ^ 0x@Hu;
}

template <typename T>
class Widget@N : public Base<T>
{
public:
    explicit Widget@N(const std::string &name) : name_(name), weight_(@A.5) {}
    ~Widget@N() override = default;

    int size() const noexcept { return static_cast<int>(name_.size()) * @B; }
    bool operator<(const Widget@N &other) const { return weight_ < other.weight_; }

private:
    std::string name_;
    double weight_;
};

)"),
                    QStringLiteral("} // namespace ledger\n"), bytes);
}

QString jsonSample(int bytes)
{
    return generate(QStringLiteral("[\n"), QStringLiteral(R"(  {
    "id": @N,
    "name": "item-@N",
    "price": @A.@B,
    "tags": ["alpha", "beta", "gamma-@B"],
    "active": true,
    "owner": null,
    "dimensions": {"width": @A, "height": @B, "unit": "mm"}
  },
)"),
                    QStringLiteral("  {\"id\": 0}\n]\n"), bytes);
}

QString pythonSample(int bytes)
{
    return generate(QStringLiteral("import os\nfrom dataclasses import dataclass\n\n\n"), QStringLiteral(R"(class Record@N(BaseRecord):
    """A record read from the ledger, number @N."""

    def __init__(self, name: str, amount: float = @A.5) -> None:
        self.name = name
        self.amount = amount  # stored in cents
        self.items = [x * @B for x in range(10) if x % 2 == 0]

    @property
    def label(self):
        return f"{self.name}-@N: {self.amount:.2f}"


def load_@N(path):
    with open(path, "r", encoding="utf-8") as handle:
        return [Record@N(line.strip()) for line in handle if line and not line.startswith("#")]


)"),
                    QString(), bytes);
}

QString htmlSample(int bytes)
{
    return generate(QStringLiteral(R"(<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <title>Catalogue</title>
  <style>
    .card { border: 1px solid #ccc; padding: 4px 8px; }
    .title { font-weight: bold; color: rgb(20, 40, 60); }
  </style>
</head>
<body>
)"),
                    QStringLiteral(R"(<section class="card" id="card-@N">
  <!-- card @N -->
  <h2 class="title">Entry @N</h2>
  <p>Some <em>text</em> with a <a href="https://example.org/items/@N?ref=list&amp;page=@B">link</a>.</p>
  <ul>
    <li data-index="@A">First &lt;item&gt;</li>
    <li data-index="@B">Second item</li>
  </ul>
  <img src="/images/@N.png" alt="Picture @N" width="@A" height="@B">
  <script>
    document.getElementById("card-@N").addEventListener("click", function (event) { count += @B; });
  </script>
</section>
)"),
                    QStringLiteral("</body>\n</html>\n"), bytes);
}

QString markdownSample(int bytes)
{
    return generate(QStringLiteral("# Notes\n\n"), QStringLiteral(R"(## Section @N

Some *emphasis*, some **strong text** and `inline code` with a [link](https://example.org/@N).

- first point @N
- second point with **bold**
1. numbered @B

> A quoted line, number @N.

```
value_@N = @A
```

| Column | Value |
|--------|-------|
| a@N    | @B    |

)"),
                    QString(), bytes);
}

QString sqlSample(int bytes)
{
    return generate(QString(), QStringLiteral(R"(-- Report @N
CREATE TABLE IF NOT EXISTS orders_@N (
    id INTEGER PRIMARY KEY,
    customer VARCHAR(80) NOT NULL,
    total DECIMAL(10, 2) DEFAULT 0.00,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
INSERT INTO orders_@N (customer, total) VALUES ('customer @N', @A.50), ('o''brien', @B);
SELECT c.name, SUM(o.total) AS spent
  FROM customers c
  JOIN orders_@N o ON o.customer = c.name
 WHERE o.total > @B AND c.name LIKE 'A%'
 GROUP BY c.name
 ORDER BY spent DESC;

)"),
                    QString(), bytes);
}

struct Sample
{
    QString name;
    QString languageId;
    QString text;
};

void measureSample(const Sample &sample, int runs)
{
    const QString grammar = findLanguage(sample.languageId).grammar();
    if (grammar.isEmpty()) {
        out() << sample.name << ": no catalogue record for " << sample.languageId << ", skipped\n";
        return;
    }

    const ScriptTokenizer::Request request{sample.languageId, grammar, sample.text};
    QList<TokenSpan> spans = scriptTokenizer()->tokenizeNow(request).spans; // warm-up
    // The call and the conversion of its result, both on the engine's thread.
    const double call = medianMilliseconds(runs, [&] { spans = scriptTokenizer()->tokenizeNow(request).spans; });

    Editor editor;
    editor.resize(900, 700);
    editor.setPlainText(sample.text);
    editor.syntax->debounceTimer->stop();
    editor.syntax->setLanguage(sample.languageId);
    editor.syntax->retokenizeNow();
    // After an edit nearly every block keeps its colours; after opening a
    // file or changing the theme every block changes. Alternating two themes
    // gives the latter each time.
    const double recolourSame = medianMilliseconds(runs, [&] { editor.syntax->recolour(); });
    const Theme themes[] = {themeTable().at(0), themeTable().at(1)};
    int turn = 0;
    const double recolourAll = medianMilliseconds(runs, [&] { editor.syntax->applyTheme(themes[++turn % 2]); });
    const double baseClassPass = medianMilliseconds(runs, [&] { editor.syntax->rehighlight(); });

    out() << qSetFieldWidth(10) << Qt::left << sample.name << qSetFieldWidth(0) << Qt::right
          << QStringLiteral("%1 KB %2 spans  tokenizer %3 ms  recolour %4 ms (every block changing %5 ms, "
                            "the base class's whole-document pass %6 ms)  GUI thread/tokenizer %7% (every block changing %8%)\n")
                 .arg(sample.text.toUtf8().size() / 1024, 4)
                 .arg(spans.size(), 6)
                 .arg(call, 7, 'f', 1)
                 .arg(recolourSame, 6, 'f', 2)
                 .arg(recolourAll, 6, 'f', 2)
                 .arg(baseClassPass, 6, 'f', 2)
                 .arg(100.0 * recolourSame / call, 5, 'f', 1)
                 .arg(100.0 * recolourAll / call, 5, 'f', 1);
    out().flush();
}

// Counts the paint events of a widget and the height they repaint.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    qint64 paintedHeight = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            paintedHeight += static_cast<QPaintEvent *>(event)->region().boundingRect().height();
        }
        return false;
    }
};

void measureKeystrokes(const QString &languageId, int keystrokes)
{
    QString text;
    // About 380,000 code units, under the tokenising limit.
    const QString line = QStringLiteral("    sum += weight[%1] * 3; // line %1\n");
    for (int i = 0; i < 10000; ++i)
        text += line.arg(i);

    Editor editor;
    editor.resize(900, 700);
    editor.setPlainText(text);
    editor.syntax->debounceTimer->stop();
    editor.syntax->setLanguage(languageId);
    editor.show();
    QCoreApplication::processEvents();

    QTextCursor cursor(editor.document()->findBlockByNumber(5000));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(cursor);
    editor.centerCursor();
    QCoreApplication::processEvents();

    PaintCounter counter;
    editor.viewport()->installEventFilter(&counter);

    std::vector<double> times = typeAndTakeBack(&editor, keystrokes, [&editor] { editor.syntax->debounceTimer->stop(); });
    std::sort(times.begin(), times.end());
    out() << (languageId.isEmpty() ? QStringLiteral("plain text") : languageId)
          << QStringLiteral(", keystroke in 10,000 lines: median %1 ms, 90th percentile %2 ms over %3 keystrokes "
                            "(%4 repaints of %5 px on average in a %6 px view, %7 spans)\n")
                 .arg(times[times.size() / 2], 0, 'f', 2)
                 .arg(times[times.size() * 9 / 10], 0, 'f', 2)
                 .arg(keystrokes)
                 .arg(counter.paints)
                 .arg(counter.paints ? counter.paintedHeight / counter.paints : 0)
                 .arg(editor.viewport()->height())
                 .arg(editor.syntax->spans().size());
}

// A keystroke moves the whole span list after it: one character typed and
// taken back in the middle of C++ texts, the two moves timed together.
void measureSpanMoves(qsizetype length)
{
    const QString text = ringBufferSource(length).left(length);
    QList<TokenSpan> spans =
        scriptTokenizer()->tokenizeNow({QStringLiteral("cpp"), QStringLiteral("cpp"), text}).spans;
    const int middle = int(text.size() / 2);
    const double microseconds = 1000 * medianMilliseconds(201, [&] {
        moveSpans(spans, middle, 0, 1);
        moveSpans(spans, middle, 1, 0);
    });
    out() << QStringLiteral("moving the spans with a keystroke and its Backspace, %1 characters, %2 spans: %3 us\n")
                 .arg(text.size())
                 .arg(spans.size())
                 .arg(microseconds, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);

    out() << "Highlighting: script call against the work around it (target: outside/call at most 10%)\n";
    const QList<Sample> samples = {
        {QStringLiteral("C++"), QStringLiteral("cpp"), cppSample(350 * 1024)},
        {QStringLiteral("JSON"), QStringLiteral("json"), jsonSample(100 * 1024)},
        {QStringLiteral("Python"), QStringLiteral("python"), pythonSample(100 * 1024)},
        {QStringLiteral("HTML"), QStringLiteral("markup"), htmlSample(100 * 1024)},
        {QStringLiteral("Markdown"), QStringLiteral("markdown"), markdownSample(100 * 1024)},
        {QStringLiteral("SQL"), QStringLiteral("sql"), sqlSample(100 * 1024)},
    };
    for (const Sample &sample : samples)
        measureSample(sample, 5);

    out() << "\nTyping (target: median at most 5 ms)\n";
    measureKeystrokes(QStringLiteral("cpp"), 400);
    measureKeystrokes(QString(), 400);
    measureSpanMoves(350 * 1024);
    measureSpanMoves(Syntax::maximumTextLength - 1);
    return 0;
}
