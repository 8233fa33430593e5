#pragma once

// Shared set-up for the benchmarks: a headless application whose settings and
// state directory live in throw-away directories, and small timing helpers.

#include "app/Services.h"
#include "app/StartUp.h"
#include "app/Window.h"
#include "editor/Editor.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <vector>

inline void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

class BenchEnvironment
{
public:
    BenchEnvironment()
    {
        setApplicationIdentity();
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDirectory.path());
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateDirectory.path()));
    }
    ~BenchEnvironment()
    {
        appSettings().sync();
    }

private:
    QTemporaryDir settingsDirectory;
    QTemporaryDir stateDirectory;
};


// A headless application with throw-away settings, the built-in catalogue and
// the script engine with the highlighting script, as the program has them.
class BenchApplication
{
public:
    BenchApplication(int &argc, char **argv)
        : application((useOffscreenPlatform(), argc), argv)
    {
    }

private:
    QApplication application;
    BenchEnvironment environment;
    Services services;
};

// Milliseconds taken by one call.
inline double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Median milliseconds over several calls.
inline double medianMilliseconds(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(millisecondsOf(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Peak resident memory of this process so far, in MiB.
inline double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Repeats the unit until the text is exactly the given length.
inline QString filled(const QString &unit, qsizetype length)
{
    QString text;
    text.reserve(length + unit.size());
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

// Realistic C++ text of at least the given size: a template class, comments and
// strings, repeated with numbered names.
inline QString ringBufferSource(qsizetype targetSize)
{
    const QString unit = QStringLiteral(
        "// Ring buffer used by the sampling thread; capacity must be a power of two.\n"
        "template <typename T, std::size_t Capacity>\n"
        "class RingBuffer%1 {\n"
        "public:\n"
        "    bool push(const T &value) {\n"
        "        if (size_ == Capacity) return false; /* full */\n"
        "        items_[(head_ + size_++) & (Capacity - 1)] = value;\n"
        "        return true;\n"
        "    }\n"
        "    std::optional<T> pop() {\n"
        "        if (size_ == 0) return std::nullopt;\n"
        "        T value = items_[head_];\n"
        "        head_ = (head_ + 1) & (Capacity - 1); --size_;\n"
        "        return value;\n"
        "    }\n"
        "private:\n"
        "    std::array<T, Capacity> items_{};\n"
        "    std::size_t head_ = 0, size_ = 0;\n"
        "};\n\n"
        "static const char *kLabel%1 = \"sample %1: \\\"quoted\\\" text\";\n\n");
    QString text;
    for (int i = 0; text.size() < targetSize; ++i)
        text += unit.arg(i);
    return text;
}

// JSON records of at least the given size: one per line, or all on one line
// as in a minified file (then exactly the size).
inline QString jsonRecords(qsizetype size, bool minified)
{
    const QString separator = minified ? QString() : QStringLiteral("\n  ");
    QString text = QStringLiteral("[") + separator;
    for (int i = 0; text.size() < size; ++i) {
        text += QStringLiteral("{\"id\":%1,\"name\":\"item %1\",\"price\":%2.5,\"tags\":[\"a\",\"b\"],\"active\":%3,"
                               "\"parent\":null},")
                    .arg(i)
                    .arg(i * 7 % 1000)
                    .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false"))
                + separator;
    }
    if (!minified)
        return text + QStringLiteral("{}\n]\n");
    text.truncate(size - 1);
    return text + QLatin1Char(']');
}

// Milliseconds of each keystroke sent to the widget, from the key event
// until the events it caused are handled, painting included: a letter, then
// Backspace to take it back, so that the text stays the same size. Runs
// `afterEach` after each key event, before the events it caused.
inline std::vector<double> typeAndTakeBack(QWidget *target, int keystrokes, const std::function<void()> &afterEach = {})
{
    std::vector<double> times;
    for (int i = 0; i < keystrokes; ++i) {
        const bool typing = i % 2 == 0;
        const int key = typing ? Qt::Key_A + i / 2 % 26 : Qt::Key_Backspace;
        const QString character = typing ? QString(QChar(u'a' + i / 2 % 26)) : QString();
        times.push_back(millisecondsOf([&] {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
            QCoreApplication::sendEvent(target, &press);
            if (afterEach)
                afterEach();
            QCoreApplication::processEvents();
        }));
    }
    return times;
}

// The window's editor with the text in the language, once its colours are in;
// null when the window does not show or the colours do not come.
inline Editor *showInWindow(Window &window, const QString &languageId, const QString &text)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    Editor *editor = window.currentEditor();
    editor->setPlainText(text);
    editor->syntax->setLanguage(languageId);
    if (!QTest::qWaitFor([editor] { return editor->syntax->isCurrent(); }, 60000))
        return nullptr;
    return editor;
}

inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}
