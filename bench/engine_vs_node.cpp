// Our engine against Node on the same bundle: for every grammar, its sample
// repeated to some 60 KB, tokenised by aeTokens in Node and by the editor's
// tokenizer (the call on the engine's thread and the conversion of its
// result). For each, the first call of that grammar ("first") and the
// median of the next three ("again"), then the ratios ours/Node: median and
// worst over the grammars, and the grammars furthest behind.
//
//   bench_engine_vs_node [NAME...]   only these samples

#include "BenchSupport.h"

#include "syntax/ScriptTokenizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <map>

namespace {

// Samples are repeated until they reach at least this many UTF-16 code units. The same number goes
// to the Node script, whose string lengths also count UTF-16 units, so both sides tokenise the
// same text.
constexpr qsizetype textLength = 60000;
// With 3 runs both sides take the middle of the sorted times: floor(3 / 2) = 1 in Node, and the
// median of three here.
constexpr int againRuns = 3;

const QString samplesDirectory = QStringLiteral(TARNWICK_SOURCE_DIR "/tests/samples");
const QString bundlePath = QStringLiteral(TARNWICK_BINARY_DIR "/resources/Prism.bundle.js");

// Milliseconds for one grammar: the first timed call, and the median of the calls after it.
struct Times
{
    double first = 0;
    double again = 0;
};

// The sample repeated, with a line break between copies, to the length.
QString textOf(const QString &sample)
{
    // The length can pass the target by up to one copy. For example, a 999-character sample
    // becomes 60 copies of 1,000 units, 60,000 in all.
    QString text;
    while (text.size() < textLength)
        text += sample + QLatin1Char('\n');
    return text;
}

QString sampleText(const QString &name)
{
    QFile file(QDir(samplesDirectory).filePath(name + QStringLiteral(".txt")));
    // If the file cannot be opened, readAll returns nothing, and the text is made of line breaks
    // alone.
    file.open(QIODevice::ReadOnly);
    return textOf(QString::fromUtf8(file.readAll()));
}

QString idOf(const QString &name)
{
    // The request id is the sample name, the same value the script passes as aeTokens' first
    // argument.
    return name;
}

QString grammarOf(const QString &name)
{
    // This must match the script's own mapping, or the two sides would tokenise the objectivecpp
    // sample with different grammars.
    return name == QLatin1String("objectivecpp") ? QStringLiteral("objectivec") : name;
}

std::map<QString, Times> nodeTimes(const QStringList &names)
{
    // With -e, process.argv holds the node executable and then the extra arguments, so slice(1)
    // yields the bundle, the samples directory, the length, the run count and the names. The
    // bundle runs in a fresh vm context, which leaves aeTokens as a global there. Each name prints
    // one line: the name, first ms and again ms.
    const QString script = QStringLiteral(R"js(
        const fs = require('fs'); const vm = require('vm'); const path = require('path');
        const [bundle, samples, length, runs, ...names] = process.argv.slice(1);
        const context = vm.createContext({});
        vm.runInContext(fs.readFileSync(bundle, 'utf8'), context);
        for (const name of names) {
            const sample = fs.readFileSync(path.join(samples, name + '.txt'), 'utf8');
            let text = '';
            while (text.length < Number(length)) text += sample + '\n';
            const grammar = name === 'objectivecpp' ? 'objectivec' : name;
            const time = () => { const t = process.hrtime.bigint(); context.aeTokens(name, grammar, text);
                                 return Number(process.hrtime.bigint() - t) / 1e6; };
            const first = time();
            const again = Array.from({length: Number(runs)}, time).sort((a, b) => a - b)[Math.floor(Number(runs) / 2)];
            console.log(name, first, again);
        }
    )js");
    QProcess node;
    node.start(QStringLiteral("node"), QStringList{QStringLiteral("-e"), script, bundlePath, samplesDirectory,
                                                   QString::number(textLength), QString::number(againRuns)}
                                           + names);
    // A timeout of -1 waits however long Node takes; standard output is read only after it exits.
    node.waitForFinished(-1);
    std::map<QString, Times> times;
    for (const QByteArray &line : node.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Only lines with exactly three space-separated fields count. This drops the empty piece
        // after the final line break and any other output. If Node did not run, the map stays
        // empty.
        if (parts.size() == 3)
            times[QString::fromLatin1(parts[0])] = {parts[1].toDouble(), parts[2].toDouble()};
    }
    return times;
}

Times ourTimes(const QString &name)
{
    // The text is built before timing, so each timed call measures only tokenizeNow on the same
    // request.
    const ScriptTokenizer::Request request{idOf(name), grammarOf(name), sampleText(name)};
    Times times;
    times.first = millisecondsOf([&] { scriptTokenizer()->tokenizeNow(request); });
    times.again = medianMilliseconds(againRuns, [&] { scriptTokenizer()->tokenizeNow(request); });
    return times;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper of the two middle values: {1, 2, 3, 4} gives index 2,
    // which is 3. An empty list gives 0.
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    scriptTokenizer()->evaluationError();

    // Arguments after the program name choose the samples. Without any, every file in the samples
    // directory is used, in name order, with its last suffix dropped: "cpp.txt" becomes "cpp".
    QStringList names = QCoreApplication::arguments().mid(1);
    if (names.isEmpty()) {
        for (const QString &file : QDir(samplesDirectory).entryList(QDir::Files, QDir::Name))
            names.append(QFileInfo(file).completeBaseName());
    }

    // Node runs once for every name before any of our measurements.
    const std::map<QString, Times> node = nodeTimes(names);
    std::vector<double> firstRatios, againRatios;
    std::vector<std::pair<double, QString>> furthest;
    for (const QString &name : std::as_const(names)) {
        const auto found = node.find(name);
        if (found == node.end()) {
            out() << name << ": no Node figure\n";
            continue;
        }
        const Times ours = ourTimes(name);
        // Node's figures go below a millisecond; a floor keeps a ratio from
        // reading a timer's grain as a difference.
        const double first = ours.first / std::max(found->second.first, 0.5);
        // For example, Node again 0.2 ms and ours 1.0 ms gives 1.0 / 0.5 = 2.0 rather than 5.0.
        const double again = ours.again / std::max(found->second.again, 0.5);
        firstRatios.push_back(first);
        againRatios.push_back(again);
        // Grammars are ranked by the again ratio alone.
        furthest.emplace_back(again, name);
        out() << QStringLiteral("%1 ours %2 / %3 ms, Node %4 / %5 ms, ratio %6 / %7\n")
                     .arg(name, -16)
                     .arg(ours.first, 7, 'f', 1)
                     .arg(ours.again, 7, 'f', 1)
                     .arg(found->second.first, 7, 'f', 1)
                     .arg(found->second.again, 7, 'f', 1)
                     .arg(first, 5, 'f', 1)
                     .arg(again, 5, 'f', 1);
        out().flush();
    }
    // Sorting through reverse iterators gives descending order: the largest ratio comes first, and
    // equal ratios are ordered by name from last to first.
    std::sort(furthest.rbegin(), furthest.rend());
    // Integer division: 60000 / 1000 prints 60.
    out() << "\n" << names.size() << " grammars, ~" << textLength / 1000 << " KB each; ratio ours/Node\n"
          << QStringLiteral("  first call: median %1, worst %2\n")
                 .arg(median(firstRatios), 0, 'f', 1)
                 .arg(firstRatios.empty() ? 0 : *std::max_element(firstRatios.begin(), firstRatios.end()), 0, 'f', 1)
          << QStringLiteral("  again:      median %1, worst %2\n")
                 .arg(median(againRatios), 0, 'f', 1)
                 .arg(againRatios.empty() ? 0 : *std::max_element(againRatios.begin(), againRatios.end()), 0, 'f', 1)
          << "  furthest behind (again):";
    // At most eight grammars are listed, fewer if fewer were measured.
    for (std::size_t i = 0; i < std::min<std::size_t>(8, furthest.size()); ++i)
        out() << ' ' << furthest[i].second << ' ' << QString::number(furthest[i].first, 'f', 1);
    out() << "\n";
    return 0;
}
