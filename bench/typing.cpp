// Typing into a document shown in a window, as a user does: bursts of
// digits 40 ms apart with pauses of 400 ms between them (long enough for
// the highlighter to ask for new spans and get them), at the start of an
// indented line in the middle of a 5 KB C++, a 100 KB JSON and a 350 KB C++
// document. For each it reports:
//
// - the longest time the GUI thread does not answer: a timer due every
//   millisecond probes the event loop, which waits for events between them,
//   and the longest gap between two of its ticks, less the millisecond, is
//   the longest stall. A coarser probe would measure where a keystroke's work
//   falls between two ticks more than the work. The same typing into a bare
//   QPlainTextEdit with the same text, wrapped as the editor is, in its font
//   and with a view of the same size, is what the toolkit itself costs: the
//   horizontal scroll bar, repainted on every key once the typed line is the
//   widest, then comes at the same keystroke for both. The two take turns
//   for five rounds, without the colour samples below, and the medians are
//   compared; so is the most CPU time the GUI thread used between two ticks,
//   which leaves out the time other processes held the core;
// - how right the colours on screen are: after every keystroke and every
//   10 ms, the visible characters whose colour differs from the exact
//   colours of the text as it is then (Prism's spans for it, worked out
//   before the typing starts), not counting the characters typed since the
//   spans in force were asked for;
// - how soon they are all exact after the last keystroke of a burst, against
//   the re-tokenise delay plus one tokenising of the text.
//
// Then the GUI thread's time to ask for spans after one keystroke in the
// 350 KB C++ document, against the copy of the text that every request once
// made, and its time to apply the answer, against re-colouring the whole
// document as every answer once did. Last, the longest stall with recovery
// snapshots kept as shipped, without them, and with one taken in every pause
// between bursts: each way typed three times, the ways in turn, so that
// other load on the machine falls on all of them alike, and the medians
// compared; and the median time the GUI thread takes for a keystroke as
// shipped and without, which other load on the machine moves far less than
// the longest stall.

#include "BenchSupport.h"

#include "app/Window.h"
#include "documents/RecoveryStore.h"
#include "editor/Editor.h"
#include "languages/Languages.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/Syntax.h"
#include "syntax/Themes.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <ctime>

namespace {

constexpr int probeMilliseconds = 1;
constexpr int sampleMilliseconds = 10;
constexpr int keyMilliseconds = 40;
constexpr int keysPerBurst = 8;
constexpr int pauseMilliseconds = 400;
constexpr int bursts = 15;
constexpr int stallRounds = 5;
constexpr int keystrokes = bursts * keysPerBurst;
// Digits: the typed text is a number, which the answer colours, while the
// characters around it keep their kinds.
const QString burstLetters = QStringLiteral("12345678");

// What has been typed after `count` keystrokes.
QString typedAfter(int count)
{
    QString typed;
    for (int i = 0; i < count; ++i)
        typed += burstLetters.at(i % keysPerBurst);
    return typed;
}

// The start of the first indented line from the middle of the text on.
int insertionPoint(const QString &text)
{
    int position = text.indexOf(QLatin1Char('\n'), text.size() / 2) + 1;
    while (position > 0 && position < text.size() && text.at(position) != QLatin1Char(' '))
        position = text.indexOf(QLatin1Char('\n'), position) + 1;
    return position;
}

struct Stalls
{
    double longest = 0;
    double ninetyNinth = 0;
    // The most CPU time the GUI thread itself spent between two ticks: what
    // the longest stall is made of, without the time other processes on the
    // machine took the core away.
    double longestWork = 0;
};

// The CPU time the calling thread has used, in milliseconds.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

Stalls stallsOf(QList<double> gaps, const QList<double> &work)
{
    std::sort(gaps.begin(), gaps.end());
    Stalls stalls;
    if (!gaps.isEmpty()) {
        stalls.longest = std::max(0.0, gaps.last());
        stalls.ninetyNinth = std::max(0.0, gaps.at(gaps.size() * 99 / 100));
    }
    if (!work.isEmpty())
        stalls.longestWork = *std::max_element(work.cbegin(), work.cend());
    return stalls;
}

// The colour each character of the block is drawn in, invalid for none.
QList<QColor> shownColours(const QTextBlock &block)
{
    QList<QColor> colours(block.length() - 1);
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        for (int i = range.start; i < range.start + range.length && i < colours.size(); ++i)
            colours[i] = range.format.foreground().color();
    }
    return colours;
}

// How the colours on screen compare with the exact ones.
class ColourCheck
{
public:
    ColourCheck(Editor *checked, const QList<QList<TokenSpan>> &exactSpans, int insertedAt)
        : editor(checked)
        , exact(exactSpans)
        , insertion(insertedAt)
    {
        for (const TokenKind kind : namedTokenKinds)
            colours[std::size_t(kind)] = tokenColor(editor->theme(), kind);
    }

    // The visible characters drawn in another colour than the exact one for
    // the text after `typed` keystrokes, leaving out those typed since
    // `typedWhenAsked` (all of them when `typedWhenAsked` is negative).
    int wrongCharacters(int typed, int typedWhenAsked) const
    {
        const QList<TokenSpan> &spans = exact.at(typed);
        const int skipFrom = insertion + std::max(typedWhenAsked, 0);
        const int skipTo = typedWhenAsked < 0 ? skipFrom : insertion + typed;
        int wrong = 0;
        for (const Editor::GutterRow &row : editor->gutterRows()) {
            const QTextBlock block = editor->document()->findBlockByNumber(row.number - 1);
            const QList<QColor> shown = shownColours(block);
            const int start = block.position();
            auto span = std::partition_point(spans.cbegin(), spans.cend(),
                                             [start](const TokenSpan &s) { return s.end() <= start; });
            for (int i = 0; i < shown.size(); ++i) {
                const int position = start + i;
                if (position >= skipFrom && position < skipTo)
                    continue;
                while (span != spans.cend() && span->end() <= position)
                    ++span;
                QColor expected;
                if (span != spans.cend() && span->start <= position && span->kind != TokenKind::Other)
                    expected = colours[std::size_t(span->kind)];
                if (expected != shown.at(i))
                    ++wrong;
            }
        }
        return wrong;
    }

private:
    Editor *editor;
    const QList<QList<TokenSpan>> &exact;
    int insertion;
    std::array<QColor, tokenKindCount> colours;
};

struct Typing
{
    Stalls stalls;
    int samples = 0;
    int wrongSamples = 0;
    int mostWrong = 0;
    QList<double> untilExact; // per burst, from its last keystroke
    QList<double> keystrokeTimes; // how long the GUI thread took for each
};

// Types the bursts into the widget at the cursor while the probe runs. With
// a check, also samples the colours on screen.
Typing typeInto(QWidget *target, Editor *editor = nullptr, const ColourCheck *check = nullptr)
{
    Typing result;
    QList<double> gaps;
    QList<double> work;
    QElapsedTimer clock;
    clock.start();
    double lastTick = 0;
    double lastTickWork = threadMilliseconds();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        gaps.append(now - lastTick - probeMilliseconds);
        lastTick = now;
        const double used = threadMilliseconds();
        work.append(used - lastTickWork);
        lastTickWork = used;
    });

    // The keystroke counts at each text revision, to tell what was typed
    // after the spans in force were asked for.
    QHash<quint64, int> typedAtRevision;
    int typed = 0;
    double lastKeyOfBurst = -1;
    const auto sample = [&] {
        if (!check)
            return;
        const int typedWhenAsked = typedAtRevision.value(editor->syntax->spansTextRevision(), 0);
        const int wrong = check->wrongCharacters(typed, typedWhenAsked);
        ++result.samples;
        result.wrongSamples += wrong > 0;
        result.mostWrong = std::max(result.mostWrong, wrong);
        if (lastKeyOfBurst >= 0 && check->wrongCharacters(typed, -1) == 0) {
            result.untilExact.append(clock.nsecsElapsed() / 1e6 - lastKeyOfBurst);
            lastKeyOfBurst = -1;
        }
    };
    if (editor)
        typedAtRevision.insert(editor->syntax->textRevision(), 0);

    QTimer typist;
    typist.setSingleShot(true);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        result.keystrokeTimes.append(
            millisecondsOf([&] { QTest::keyClick(target, burstLetters.at(typed % keysPerBurst).toLatin1()); }));
        ++typed;
        if (editor)
            typedAtRevision.insert(editor->syntax->textRevision(), typed);
        const bool burstEnds = typed % keysPerBurst == 0;
        if (burstEnds)
            lastKeyOfBurst = clock.nsecsElapsed() / 1e6;
        sample();
        if (typed < keystrokes)
            typist.start(burstEnds ? pauseMilliseconds : keyMilliseconds);
    });
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, sample);

    // What showing the text and placing the cursor left to do, such as
    // painting the view they scrolled, is not typing.
    QTest::qWait(100);
    lastTick = clock.nsecsElapsed() / 1e6;
    lastTickWork = threadMilliseconds();
    probe.start(probeMilliseconds);
    typist.start(keyMilliseconds);
    sampler.start(sampleMilliseconds);
    while (typed < keystrokes || lastKeyOfBurst >= 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!check && typed == keystrokes)
            break;
        if (lastKeyOfBurst >= 0 && clock.nsecsElapsed() / 1e6 - lastKeyOfBurst > 60000)
            break;
    }
    probe.stop();
    sampler.stop();
    result.stalls = stallsOf(gaps, work);
    return result;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void placeCursor(QPlainTextEdit *edit, int position)
{
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(position);
    edit->setTextCursor(cursor);
    edit->centerCursor();
}

// Typing into a bare QPlainTextEdit with the text: what the toolkit itself
// costs. Wrapped or not, in the font the editor uses and with a view of the
// size the editor's has, as those decide what a keystroke costs: a line that
// grows past the widest one moves the horizontal scroll bar on every key.
Typing typingInBare(const QString &text, const QSize &viewSize)
{
    QPlainTextEdit bare;
    bare.resize(1000, 700);
    bare.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    bare.setLineWrapMode(Preferences::wrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    bare.setPlainText(text);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare))
        return {};
    bare.resize(viewSize + bare.size() - bare.viewport()->size());
    placeCursor(&bare, insertionPoint(text));
    bare.setFocus();
    return typeInto(bare.viewport());
}

// Typing into the editor's window, with the colours of the language and
// recovery snapshots as the store in service keeps them.
Typing typingInWindow(const QString &languageId, const QString &text)
{
    Window window;
    Editor *editor = showInWindow(window, languageId, text);
    if (!editor)
        return {};
    placeCursor(editor, insertionPoint(text));
    editor->setFocus();
    return typeInto(editor->viewport());
}

// The size of the editor's view of the text in a window of its own.
QSize editorViewSize(const QString &languageId, const QString &text)
{
    Window window;
    Editor *editor = showInWindow(window, languageId, text);
    return editor ? editor->viewport()->size() : QSize(1000, 700);
}

// The longest stall is one moment out of hundreds, which other load on the
// machine moves: the editor and the bare edit take turns, a few rounds, and
// the medians are compared.
struct StallComparison
{
    double ours = 0;
    double oursNinetyNinth = 0;
    double bare = 0;
    double bareNinetyNinth = 0;
    double oursWork = 0;
    double bareWork = 0;
};

StallComparison compareStalls(const QString &languageId, const QString &text)
{
    QList<double> ours, oursNinetyNinth, bare, bareNinetyNinth, oursWork, bareWork;
    const QSize viewSize = editorViewSize(languageId, text);
    for (int round = 0; round < stallRounds; ++round) {
        const Stalls toolkit = typingInBare(text, viewSize).stalls;
        bare.append(toolkit.longest);
        bareNinetyNinth.append(toolkit.ninetyNinth);
        bareWork.append(toolkit.longestWork);
        const Stalls editor = typingInWindow(languageId, text).stalls;
        ours.append(editor.longest);
        oursNinetyNinth.append(editor.ninetyNinth);
        oursWork.append(editor.longestWork);
    }
    return {median(ours), median(oursNinetyNinth), median(bare), median(bareNinetyNinth), median(oursWork),
            median(bareWork)};
}

void measure(const QString &name, const QString &languageId, const QString &text)
{
    const int insertion = insertionPoint(text);
    const QString grammar = findLanguage(languageId).grammar();

    // The exact spans of every text the typing goes through, and how long
    // one tokenising of it takes.
    QList<QList<TokenSpan>> exact;
    QList<double> passes;
    for (int typed = 0; typed <= keystrokes; ++typed) {
        QString typedText = text;
        typedText.insert(insertion, typedAfter(typed));
        ScriptTokenizer::Result result;
        passes.append(millisecondsOf([&] { result = scriptTokenizer()->tokenizeNow({languageId, grammar, typedText}); }));
        exact.append(result.spans);
    }
    const double pass = median(passes);

    Typing ours;
    {
        Window window;
        Editor *editor = showInWindow(window, languageId, text);
        if (!editor)
            return;
        placeCursor(editor, insertion);
        editor->setFocus();
        const ColourCheck check(editor, exact, insertion);
        ours = typeInto(editor->viewport(), editor, &check);
    }
    // Without the colour samples, which run on the GUI thread too.
    const StallComparison stalls = compareStalls(languageId, text);

    const double delay = Syntax::debounceMilliseconds + pass;
    out() << QStringLiteral("%1  longest stall, median of %2 rounds: %3 ms (99th percentile %4 ms), "
                            "bare QPlainTextEdit %5 ms (%6 ms): %7x\n")
                 .arg(name, -12)
                 .arg(stallRounds)
                 .arg(stalls.ours, 0, 'f', 1)
                 .arg(stalls.oursNinetyNinth, 0, 'f', 1)
                 .arg(stalls.bare, 0, 'f', 1)
                 .arg(stalls.bareNinetyNinth, 0, 'f', 1)
                 .arg(stalls.bare > 0 ? stalls.ours / stalls.bare : 0, 0, 'f', 2);
    out() << QStringLiteral("%1  most GUI-thread CPU time between two ticks, median of %2 rounds: %3 ms, "
                            "bare QPlainTextEdit %4 ms: %5x\n")
                 .arg(QString(), -12)
                 .arg(stallRounds)
                 .arg(stalls.oursWork, 0, 'f', 1)
                 .arg(stalls.bareWork, 0, 'f', 1)
                 .arg(stalls.bareWork > 0 ? stalls.oursWork / stalls.bareWork : 0, 0, 'f', 2);
    out() << QStringLiteral("%1  wrong colours on screen: %2 of %3 samples, at most %4 characters\n")
                 .arg(QString(), -12)
                 .arg(ours.wrongSamples)
                 .arg(ours.samples)
                 .arg(ours.mostWrong);
    out() << QStringLiteral("%1  all exact after a burst's last key: median %2 ms, longest %3 ms over %4 bursts; "
                            "delay %5 ms + one tokenising %6 ms = %7 ms: %8x (longest %9x)\n")
                 .arg(QString(), -12)
                 .arg(median(ours.untilExact), 0, 'f', 0)
                 .arg(ours.untilExact.isEmpty() ? 0 : *std::max_element(ours.untilExact.cbegin(), ours.untilExact.cend()),
                      0, 'f', 0)
                 .arg(ours.untilExact.size())
                 .arg(Syntax::debounceMilliseconds)
                 .arg(pass, 0, 'f', 0)
                 .arg(delay, 0, 'f', 0)
                 .arg(median(ours.untilExact) / delay, 0, 'f', 2)
                 .arg(ours.untilExact.isEmpty()
                          ? 0
                          : *std::max_element(ours.untilExact.cbegin(), ours.untilExact.cend()) / delay,
                      0, 'f', 2);
    out().flush();
}

// A line of the report for the 350 KB document: the median and longest of
// some times, against the median of others.
void reportAgainst(const QString &what, const QList<double> &times, const QString &against,
                   const QList<double> &others)
{
    out() << QStringLiteral("C++ 350 KB    %1: median %2 ms, longest %3 ms; %4: median %5 ms: %6x\n")
                 .arg(what)
                 .arg(median(times), 0, 'f', 3)
                 .arg(*std::max_element(times.cbegin(), times.cend()), 0, 'f', 3)
                 .arg(against)
                 .arg(median(others), 0, 'f', 3)
                 .arg(median(times) / median(others), 0, 'f', 3);
    out().flush();
}

// One keystroke in the middle of the document, then its request and its
// answer: the time the GUI thread takes to ask, against a copy of the text
// through the toolkit's plain-text export as every request once made, and
// the time it takes to apply the answer, against re-colouring every block.
void measureAskingAndApplying(const QString &text, int runs)
{
    Window window;
    Editor *editor = showInWindow(window, QStringLiteral("cpp"), text);
    if (!editor)
        return;
    placeCursor(editor, insertionPoint(text));

    QList<double> asking;
    QList<double> exporting;
    QList<double> applying;
    QList<double> wholeDocument;
    for (int i = 0; i < runs; ++i) {
        QTest::keyClick(editor->viewport(), 'x');
        editor->syntax->debounceTimer->stop();
        asking.append(millisecondsOf([editor] { editor->syntax->retokenize(); }));
        exporting.append(millisecondsOf([editor] {
            if (editor->document()->toPlainText().size() != editor->document()->characterCount() - 1)
                out() << "the export has another length\n";
        }));
        if (!QTest::qWaitFor([] { return scriptTokenizer()->isBusy(); }, 5000))
            out() << "the request was not taken up in run " << i << '\n';
        // Served after the request in progress, whose answer is then posted.
        scriptTokenizer()->tokenizeNow({QStringLiteral("cpp"), QStringLiteral("cpp"), QStringLiteral("x")});
        applying.append(millisecondsOf([] { QCoreApplication::sendPostedEvents(scriptTokenizer(), QEvent::MetaCall); }));
        if (!editor->syntax->isCurrent())
            out() << "the answer was not applied in run " << i << '\n';
        wholeDocument.append(millisecondsOf([editor] { editor->syntax->recolour(); }));
        QCoreApplication::processEvents();
    }
    reportAgainst(QStringLiteral("asking for spans after a keystroke"), asking,
                  QStringLiteral("a copy of the text by the plain-text export"), exporting);
    reportAgainst(QStringLiteral("applying an answer after a keystroke"), applying,
                  QStringLiteral("re-colouring the whole document"), wholeDocument);
}

void measureRecoverySnapshots(const QString &name, const QString &languageId, const QString &text, int rounds)
{
    RecoveryStore *store = recoveryStore();
    QList<double> shipped;
    QList<double> without;
    QList<double> everyPause;
    QList<double> keystrokeShipped;
    QList<double> keystrokeWithout;
    const auto typeInAWindow = [&](QList<double> *stalls, QList<double> *keystrokeTimes = nullptr) {
        const Typing typing = typingInWindow(languageId, text);
        stalls->append(typing.stalls.longest);
        if (keystrokeTimes)
            keystrokeTimes->append(median(typing.keystrokeTimes));
    };
    for (int round = 0; round < rounds; ++round) {
        typeInAWindow(&shipped, &keystrokeShipped);
        setRecoveryStore(nullptr);
        typeInAWindow(&without, &keystrokeWithout);
        setRecoveryStore(store);
        store->setDelay(std::chrono::milliseconds(pauseMilliseconds / 2));
        typeInAWindow(&everyPause);
        store->setDelay(RecoveryStore::defaultDelay);
    }
    out() << QStringLiteral("%1  recovery snapshots, medians of %2 rounds: off %3 ms; as shipped (%4 ms after the "
                            "last edit) %5 ms: %6x; one in every pause %7 ms: %8x\n")
                 .arg(name, -12)
                 .arg(rounds)
                 .arg(median(without), 0, 'f', 1)
                 .arg(RecoveryStore::defaultDelay.count())
                 .arg(median(shipped), 0, 'f', 1)
                 .arg(median(shipped) / std::max(median(without), 0.1), 0, 'f', 2)
                 .arg(median(everyPause), 0, 'f', 1)
                 .arg(median(everyPause) / std::max(median(without), 0.1), 0, 'f', 2);
    out() << QStringLiteral("%1  a keystroke, median: off %2 ms; as shipped %3 ms: %4x\n")
                 .arg(QString(), -12)
                 .arg(median(keystrokeWithout), 0, 'f', 3)
                 .arg(median(keystrokeShipped), 0, 'f', 3)
                 .arg(median(keystrokeShipped) / median(keystrokeWithout), 0, 'f', 2);
    out().flush();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    scriptTokenizer()->evaluationError();

    out() << "Typing " << bursts << " bursts of " << keysPerBurst << " keys, " << keyMilliseconds << " ms apart, "
          << pauseMilliseconds << " ms between bursts; probe every " << probeMilliseconds << " ms\n";
    measure(QStringLiteral("C++ 5 KB"), QStringLiteral("cpp"), ringBufferSource(5 * 1024));
    measure(QStringLiteral("JSON 100 KB"), QStringLiteral("json"), jsonRecords(100 * 1024, false));
    measure(QStringLiteral("C++ 350 KB"), QStringLiteral("cpp"), ringBufferSource(350 * 1024));
    measureAskingAndApplying(ringBufferSource(350 * 1024), 15);
    measureRecoverySnapshots(QStringLiteral("JSON 100 KB"), QStringLiteral("json"), jsonRecords(100 * 1024, false), 3);
    measureRecoverySnapshots(QStringLiteral("C++ 350 KB"), QStringLiteral("cpp"), ringBufferSource(350 * 1024), 3);
    return 0;
}
