// Peak resident memory of tokenising, above the idle engine: each case runs
// in a fresh process of its own (the peak of a process only ever grows),
// which evaluates the highlighting script, notes its peak, tokenises one
// text just under the length limit and notes the peak again. The texts are
// realistic C++ and the hostile ones that once took gigabytes or ended the
// process, in the grammars they hit; then realistic C++ through a shown
// editor, which adds the conversion and the colouring. Last, the worst of
// those texts as files open in three windows at once, as a user who opens
// them again elsewhere would have them: the peak of the whole process while
// every tokenising runs out of time and engines are given up.
//
//   bench_tokenizing_memory                      every case, a table
//   bench_tokenizing_memory KIND GRAMMAR MODE    one case, in this process
//   bench_tokenizing_memory windows              the three windows, here

#include "BenchSupport.h"

#include "app/Window.h"
#include "editor/Editor.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/Syntax.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int length = 499999;

QString repeated(const QString &unit)
{
    QString text;
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

QString textOf(const QString &kind)
{
    if (kind == QLatin1String("ring"))
        return ringBufferSource(length).left(length);
    if (kind == QLatin1String("dense"))
        return repeated(QStringLiteral("foo(bar, 'baz', 42) + x[i] * y; "));
    if (kind == QLatin1String("hashes"))
        return repeated(QStringLiteral("##**#*"));
    if (kind == QLatin1String("backslashes"))
        return QString(length, QLatin1Char('\\'));
    if (kind == QLatin1String("quotes"))
        return repeated(QStringLiteral("\"'`"));
    if (kind == QLatin1String("words"))
        return repeated(QStringLiteral("word "));
    if (kind == QLatin1String("nesting"))
        return QStringLiteral("({[").repeated(length / 7) + QLatin1Char('x') + QStringLiteral("]})").repeated(length / 7);
    return repeated(QStringLiteral("\"'`/* <!-- x = \"a\\\" "));
}

// Runs one case here and prints "milliseconds outcome idle-MiB peak-MiB".
void measureHere(const QString &kind, const QString &grammar, const QString &mode)
{
    scriptTokenizer()->evaluationError();
    const QString text = textOf(kind);
    const double idle = peakMemoryMiB();
    QString outcome;
    double milliseconds = 0;
    if (mode == QLatin1String("editor")) {
        Editor editor;
        editor.resize(900, 700);
        editor.setPlainText(text);
        editor.show();
        QCoreApplication::processEvents();
        editor.syntax->setLanguage(grammar);
        milliseconds = millisecondsOf([&] {
            editor.syntax->retokenizeNow();
            QCoreApplication::processEvents();
        });
        outcome = QString::number(editor.syntax->spans().size()) + QStringLiteral("-spans");
    } else {
        ScriptTokenizer::Result result;
        milliseconds = millisecondsOf([&] { result = scriptTokenizer()->tokenizeNow({grammar, grammar, text}); });
        outcome = result.outcome == ScriptTokenizer::Result::Outcome::TimedOut ? QStringLiteral("timed-out")
                  : result.outcome == ScriptTokenizer::Result::Outcome::Spans
                      ? QString::number(result.spans.size()) + QStringLiteral("-spans")
                      : QStringLiteral("failed");
    }
    out() << milliseconds << ' ' << outcome << ' ' << idle << ' ' << peakMemoryMiB() << '\n';
}

// The hostile files in three windows, each opening all of them; prints the
// peak above the idle engine, the most engines given up at once and how many
// files ended uncoloured, after the time it takes every one to run out.
void measureWindowsHere()
{
    scriptTokenizer()->evaluationError();
    const QList<std::pair<QString, QString>> files = {
        {QStringLiteral("words"), QStringLiteral("md")},    {QStringLiteral("dense"), QStringLiteral("md")},
        {QStringLiteral("nesting"), QStringLiteral("md")},  {QStringLiteral("dense"), QStringLiteral("cpp")},
        {QStringLiteral("unterminated"), QStringLiteral("js")},
    };
    QTemporaryDir directory;
    QStringList paths;
    for (const auto &[kind, extension] : files) {
        paths.append(directory.filePath(kind + QLatin1Char('.') + extension));
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(textOf(kind).toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(paths.last()));
    }

    const double idle = peakMemoryMiB();
    std::vector<std::unique_ptr<Window>> windows;
    int mostGivenUp = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 3; ++i) {
        windows.push_back(std::make_unique<Window>());
        for (const QString &path : std::as_const(paths))
            windows.back()->openFile(path);
        windows.back()->show();
    }
    // Long enough for every text to have its turn and run out of time.
    while (elapsed.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        mostGivenUp = std::max(mostGivenUp, scriptTokenizer()->enginesGivenUp());
    }
    int uncoloured = 0;
    for (const auto &window : windows) {
        for (Editor *editor : window->editors())
            uncoloured += editor->syntax->spans().isEmpty();
    }
    out() << "windows 3 x " << paths.size() << " files: peak " << QString::number(peakMemoryMiB() - idle, 'f', 0)
          << " MiB above the idle engine's " << QString::number(idle, 'f', 0) << " MiB (process peak "
          << QString::number(peakMemoryMiB(), 'f', 0) << " MiB), at most " << mostGivenUp
          << " engine given up at once, " << uncoloured << " files uncoloured\n";
    out().flush();
    // The searches given up go on for minutes; the process ends here.
    std::fflush(nullptr);
    std::_Exit(0);
}

double measureInChild(const QString &kind, const QString &grammar, const QString &mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {kind, grammar, mode});
    child.waitForFinished(-1);
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (child.exitCode() != 0 || figures.size() != 4) {
        out() << kind << ' ' << grammar << ": the measuring process failed\n";
        return 0;
    }
    const double above = figures.at(3).toDouble() - figures.at(2).toDouble();
    out() << QStringLiteral("%1 %2 %3  %4 ms  %5  peak %6 MiB above the idle engine's %7 MiB\n")
                 .arg(kind, -12)
                 .arg(grammar, -11)
                 .arg(mode, -7)
                 .arg(figures.at(0).toDouble(), 7, 'f', 0)
                 .arg(figures.at(1), -12)
                 .arg(above, 5, 'f', 0)
                 .arg(figures.at(2).toDouble(), 0, 'f', 0);
    out().flush();
    return above;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4) {
        measureHere(arguments.at(1), arguments.at(2), arguments.at(3));
        return 0;
    }
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("windows"))
        measureWindowsHere();

    out() << "Peak memory of tokenising " << length << " code units (each line a fresh process)\n";
    const QList<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("ring"), {QStringLiteral("cpp")}},
        {QStringLiteral("dense"), {QStringLiteral("cpp"), QStringLiteral("javascript"), QStringLiteral("swift"),
                                   QStringLiteral("csharp"), QStringLiteral("php"), QStringLiteral("haskell"),
                                   QStringLiteral("markdown"), QStringLiteral("perl")}},
        {QStringLiteral("hashes"), {QStringLiteral("cpp"), QStringLiteral("objectivec")}},
        {QStringLiteral("backslashes"), {QStringLiteral("swift")}},
        {QStringLiteral("quotes"), {QStringLiteral("c")}},
        {QStringLiteral("nesting"), {QStringLiteral("cpp"), QStringLiteral("markdown")}},
        {QStringLiteral("unterminated"), {QStringLiteral("cpp"), QStringLiteral("dot"), QStringLiteral("javascript"),
                                          QStringLiteral("powershell"), QStringLiteral("smalltalk")}},
    };
    double worst = 0;
    for (const auto &[kind, grammars] : cases) {
        for (const QString &grammar : grammars)
            worst = std::max(worst, measureInChild(kind, grammar, QStringLiteral("call")));
    }
    worst = std::max(worst, measureInChild(QStringLiteral("ring"), QStringLiteral("cpp"), QStringLiteral("editor")));
    out() << "Highest peak above the idle engine: " << QString::number(worst, 'f', 0) << " MiB\n";
    out().flush();

    QProcess windows;
    windows.setProcessChannelMode(QProcess::ForwardedChannels);
    windows.start(QCoreApplication::applicationFilePath(), {QStringLiteral("windows")});
    windows.waitForFinished(-1);
    return 0;
}
