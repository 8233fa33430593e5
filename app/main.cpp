#include "app/CommandLine.h"
#include "app/Program.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Answered before the application object exists, which would need a
    // display; nothing reaches the settings either.
    const QString requested = requestedText(parseCommandLine(argumentList(argc, argv)).request);
    if (!requested.isEmpty()) {
        std::fputs(requested.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication application(argc, argv);
    return runProgram(QCoreApplication::arguments());
}
