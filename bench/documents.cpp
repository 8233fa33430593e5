// Opening a large C++ file, and bracket matching on a cursor move.
//
// Opening: Window::openFile against reading the same file into a plain
// QPlainTextEdit, with the tokeniser left idle (the file named .txt), so the
// figure is what opening adds around the highlighter. And openFile into a
// tab made while no recovery store was in service, which keeps no copy of
// its text for snapshots, against the tab as shipped, in the same run.
//
// Bracket matching: one cursor move beside an unmatched bracket in a
// 500,000-character document, where the search runs its full distance.

#include "BenchSupport.h"

#include "app/Window.h"
#include "documents/RecoveryStore.h"
#include "documents/TextFileCodec.h"
#include "editor/EditingAids.h"
#include "editor/Editor.h"
#include "syntax/Syntax.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

double timeOpenFile(const QString &path, double *retokenize = nullptr, bool keepingSnapshotCopy = true)
{
    RecoveryStore *store = recoveryStore();
    if (!keepingSnapshotCopy)
        setRecoveryStore(nullptr);
    auto *window = new Window;
    setRecoveryStore(store);
    const double time = millisecondsOf([&] { window->openFile(path); });
    if (retokenize)
        *retokenize = millisecondsOf([&] { window->currentEditor()->syntax->retokenize(); });
    delete window;
    return time;
}

double timePlainBaseline(const QString &path)
{
    auto *view = new QPlainTextEdit;
    const double time = millisecondsOf([&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            view->setPlainText(QString::fromUtf8(file.readAll()));
    });
    delete view;
    return time;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void benchOpening(const QTemporaryDir &directory)
{
    // The same bytes under two names: as .cpp openFile tokenises them with
    // the C++ grammar; as .txt the tokeniser only re-applies empty formats.
    // Either way the retokenize call is timed again on its own and taken off.
    const QByteArray bytes = ringBufferSource(350 * 1024).toUtf8();
    const QString cppPath = directory.filePath(QStringLiteral("large.cpp"));
    const QString textPath = directory.filePath(QStringLiteral("large.txt"));
    if (!writeBytes(cppPath, bytes) || !writeBytes(textPath, bytes)) {
        out() << "cannot write the fixture files" << Qt::endl;
        return;
    }

    timeOpenFile(textPath);
    timePlainBaseline(textPath);

    const int runs = 9;
    std::vector<double> opens, retokenizes, baselines, decodes, cppOpens, cppRetokenizes, opensWithoutCopy;
    for (int i = 0; i < runs; ++i) {
        double retokenize = 0;
        opens.push_back(timeOpenFile(textPath, &retokenize));
        retokenizes.push_back(retokenize);
        opensWithoutCopy.push_back(timeOpenFile(textPath, nullptr, false));
        baselines.push_back(timePlainBaseline(textPath));

        decodes.push_back(millisecondsOf([&] {
            QByteArray raw;
            readRegularFile(textPath, &raw);
            decodeTextFile(raw);
        }));
    }
    for (int i = 0; i < 3; ++i) {
        double retokenize = 0;
        cppOpens.push_back(timeOpenFile(cppPath, &retokenize));
        cppRetokenizes.push_back(retokenize);
    }

    const double opening = median(opens) - median(retokenizes);
    const double baseline = median(baselines);
    out() << "Opening a " << bytes.size() / 1024 << " KiB C++ file (medians of " << runs << ")\n"
          << "  openFile as .txt, whole call  " << median(opens) << " ms\n"
          << "    of which retokenize         " << median(retokenizes) << " ms\n"
          << "  openFile without retokenize   " << opening << " ms\n"
          << "    read and decode             " << median(decodes) << " ms\n"
          << "  read + plain QPlainTextEdit   " << baseline << " ms\n"
          << "  ratio                         " << opening / baseline << "  (target <= 1.5)\n"
          << "  openFile as .cpp              " << median(cppOpens) << " ms, retokenize alone "
          << median(cppRetokenizes) << " ms\n"
          << "  openFile as .txt into a tab without a copy for snapshots " << median(opensWithoutCopy)
          << " ms; with it (as shipped) " << median(opens) / median(opensWithoutCopy) << "x\n"
          << Qt::endl;
}

void benchBracketMatching(const QString &languageId, int documentSize)
{
    // Balanced pairs all the way, so the bracket at the middle finds no
    // partner and the search runs its whole distance.
    const QString line = QStringLiteral("    total += weigh(items[i], (offset + i) * 2) - {0};\n");
    QString text;
    while (text.size() < documentSize / 2)
        text += line;
    const int bracket = text.size();
    text += QLatin1Char('(');
    while (text.size() < documentSize)
        text += line;
    text.truncate(documentSize);

    Editor editor;
    editor.resize(800, 600);
    editor.setPlainText(text);
    editor.syntax->setLanguage(languageId);

    QTextCursor cursor = editor.textCursor();
    int move = 0;
    const double perMove = medianMilliseconds(101, [&] {
        cursor.setPosition(bracket + move++ % 2);
        editor.setTextCursor(cursor);
    });
    QList<QTextEdit::ExtraSelection> list;
    const double perMatch = medianMilliseconds(101, [&] {
        list.clear();
        matchBrackets(&editor, list);
    });

    out() << "Cursor move beside an unmatched bracket, " << documentSize << " characters, "
          << (languageId.isEmpty() ? QStringLiteral("plain text") : languageId) << " ("
          << editor.syntax->spans().size() << " spans; median of 101)\n"
          << "  cursor move                   " << perMove << " ms  (target <= 2 ms)\n"
          << "  matchBrackets alone           " << perMatch << " ms\n"
          << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);

    QTemporaryDir directory;
    benchOpening(directory);
    out() << "peak memory after opening " << peakMemoryMiB() << " MiB\n" << Qt::endl;
    benchBracketMatching(QString(), 500000);
    // With C++ spans on a shorter text: tokenising half a million characters
    // takes the script engine gigabytes, and the scan is just as long.
    benchBracketMatching(QStringLiteral("cpp"), 120000);
    out() << "peak memory " << peakMemoryMiB() << " MiB" << Qt::endl;
    return 0;
}
