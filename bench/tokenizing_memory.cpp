// Peak resident memory of tokenising a large C++ text, each case in a fresh
// process of its own since the peak of a process only ever grows: the script
// call alone, retokenize() on a bare document, which adds the conversion and
// the colouring, and retokenize() in a shown editor, painted afterwards.

#include "BenchSupport.h"

#include "editor/Editor.h"
#include "languages/Languages.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/Syntax.h"

#include <QPlainTextDocumentLayout>
#include <QProcess>
#include <QTextDocument>

namespace {

// "ring": realistic C++ from ringBufferSource(). "dense": one short
// statement repeated, a token every two or three characters, with one
// unmatched bracket in the middle.
QString cppText(const QString &kind, int length)
{
    QString text;
    if (kind == QLatin1String("dense")) {
        const QString line = QStringLiteral("    total += weigh(items[i], (offset + i) * 2) - {0};\n");
        while (text.size() < length / 2)
            text += line;
        text += QLatin1Char('(');
        while (text.size() < length)
            text += line;
    } else {
        text = ringBufferSource(length);
    }
    text.truncate(length);
    return text;
}

// Runs one case in this process and prints "milliseconds peak-MiB spans".
void measureHere(const QString &mode, const QString &textKind, int length)
{
    const QString text = cppText(textKind, length);
    const double before = peakMemoryMiB();
    qsizetype spans = 0;
    double milliseconds = 0;
    if (mode == QLatin1String("call")) {
        const ScriptTokenizer::Request request{QStringLiteral("cpp"), QStringLiteral("cpp"), text};
        milliseconds = millisecondsOf([&] { spans = scriptTokenizer()->tokenizeNow(request).spans.size(); });
    } else if (mode == QLatin1String("editor")) {
        Editor editor;
        editor.resize(900, 700);
        editor.setPlainText(text);
        editor.show();
        QCoreApplication::processEvents();
        editor.syntax->languageId = QStringLiteral("cpp");
        milliseconds = millisecondsOf([&] {
            editor.syntax->retokenizeNow();
            QCoreApplication::processEvents();
        });
        spans = editor.syntax->spans().size();
    } else {
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(text);
        Syntax syntax(&document);
        syntax.languageId = QStringLiteral("cpp");
        milliseconds = millisecondsOf([&] { syntax.retokenizeNow(); });
        spans = syntax.spans().size();
    }
    out() << milliseconds << ' ' << peakMemoryMiB() << ' ' << before << ' ' << spans << '\n';
}

void measureInChild(const QString &mode, const QString &textKind, int length)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode, textKind, QString::number(length)});
    child.waitForFinished(-1);
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (child.exitCode() != 0 || figures.size() != 4) {
        out() << mode << ' ' << textKind << ' ' << length << ": the measuring process failed\n";
        return;
    }
    out() << QStringLiteral("%1 %2 %3 code units: %4 ms, peak %5 MiB (%6 MiB before), %7 spans\n")
                 .arg(mode, -10)
                 .arg(textKind, -5)
                 .arg(length, 6)
                 .arg(figures.at(0).toDouble(), 7, 'f', 0)
                 .arg(figures.at(1).toDouble(), 6, 'f', 0)
                 .arg(figures.at(2).toDouble(), 0, 'f', 0)
                 .arg(figures.at(3));
    out().flush();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4) {
        measureHere(arguments.at(1), arguments.at(2), arguments.at(3).toInt());
        return 0;
    }

    out() << "Peak memory of tokenising generated C++ (each line a fresh process)\n";
    for (const QString &mode : {QStringLiteral("call"), QStringLiteral("retokenize"), QStringLiteral("editor")}) {
        for (const QString &textKind : {QStringLiteral("ring"), QStringLiteral("dense")}) {
            for (const int length : {100000, 250000, 499999})
                measureInChild(mode, textKind, length);
        }
    }
    return 0;
}
