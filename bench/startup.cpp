// Start-up, step by step: catalogue, engine, bundle evaluation, window, open.
// Each scenario runs in a child process of its own so that its peak memory is
// its own; the bundle is also evaluated by Node for comparison.
//
//   bench_startup                 runs both scenarios and Node, prints a table
//   bench_startup --scenario PATH one start-up (PATH empty: no file), in-process

#include "BenchSupport.h"

#include "app/Window.h"

#include <QFile>
#include <QJSEngine>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString bundlePath = QStringLiteral(TARNWICK_BINARY_DIR "/resources/Prism.bundle.js");

int runScenario(const QString &path)
{
    useOffscreenPlatform();
    int argc = 1;
    char name[] = "bench_startup";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);
    BenchEnvironment environment;

    // The program's own start-up steps, timed one by one.
    QJsonArray languages;
    const double catalogue = millisecondsOf([&] { languages = readBuiltInLanguages(); });
    std::unique_ptr<QJSEngine> engine;
    const double engineCreation = millisecondsOf([&] { engine = createScriptEngine(); });
    QJSValue result;
    const double evaluation = millisecondsOf([&] { result = evaluateHighlightingScript(engine.get()); });
    Services services(std::move(languages), std::move(engine), result);

    std::unique_ptr<Window> window;
    const double windowCreation = millisecondsOf([&] { window = std::make_unique<Window>(); });
    const double opening = millisecondsOf([&] {
        if (!path.isEmpty())
            window->openFile(path);
    });
    const double showing = millisecondsOf([&] {
        window->show();
        QApplication::processEvents();
    });

    out() << "catalogue " << catalogue << "\nengine " << engineCreation << "\nbundle " << evaluation << "\nwindow "
          << windowCreation << "\nopen " << opening << "\nshow " << showing << "\npeak " << peakMemoryMiB() << "\n";
    out().flush();
    window.reset();
    return 0;
}

QHash<QString, double> figuresOf(const QByteArray &output)
{
    QHash<QString, double> figures;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            figures.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    return figures;
}

QHash<QString, double> runChild(const QString &program, const QString &path)
{
    QProcess child;
    child.start(program, {QStringLiteral("--scenario"), path});
    child.waitForFinished(-1);
    return figuresOf(child.readAllStandardOutput());
}

double nodeEvaluationMilliseconds()
{
    const QString script = QStringLiteral(
        "const fs = require('fs'); const vm = require('vm');"
        "const source = fs.readFileSync(process.argv[1], 'utf8');"
        "const context = vm.createContext({}); context.globalThis = context;"
        "const start = process.hrtime.bigint();"
        "vm.runInContext(source, context);"
        "console.log(Number(process.hrtime.bigint() - start) / 1e6);");
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("-e"), script, bundlePath});
    node.waitForFinished(-1);
    return node.readAllStandardOutput().trimmed().toDouble();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--scenario")
        return runScenario(QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && QByteArray(argv[1]) == "--scenario")
        return runScenario(QString());

    QCoreApplication application(argc, argv);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("large.cpp"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(ringBufferSource(350 * 1024).toUtf8());
    }

    const int runs = 5;
    const QStringList steps = {"catalogue", "engine", "bundle", "window", "open", "show", "peak"};
    for (const QString &scenario : {QString(), path}) {
        QHash<QString, QList<double>> samples;
        for (int i = 0; i < runs; ++i) {
            const auto figures = runChild(QCoreApplication::applicationFilePath(), scenario);
            for (const QString &step : steps)
                samples[step].append(figures.value(step));
        }
        out() << (scenario.isEmpty() ? "Start with no file" : "Start with a 350 KB C++ file")
              << " (median of " << runs << " runs, ms; peak in MiB)\n";
        for (const QString &step : steps)
            out() << "  " << step.leftJustified(10) << median(samples[step]) << "\n";
        if (scenario.isEmpty()) {
            QList<double> node;
            for (int i = 0; i < runs; ++i)
                node.append(nodeEvaluationMilliseconds());
            out() << "  node bundle evaluation " << median(node) << " ms; ours / node = "
                  << median(samples[QStringLiteral("bundle")]) / median(node) << "\n";
        }
    }
    return 0;
}
