/*
 * Turns the program's arguments into a request and the files to open, and gives the text printed
 * for the usage and version requests.
 */
#include "app/CommandLine.h"

#include "app/StartUp.h"

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine commandLine;
    bool optionsEnded = false;
    for (const QString &argument : arguments.mid(1)) {
        if (optionsEnded) {
            commandLine.files.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Returns at once, so the first of help or version wins and no files are kept: for
            // "prog a.txt -v -h" the result is ShowVersion with no files.
            return {CommandLine::Request::ShowUsage, {}};
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            return {CommandLine::Request::ShowVersion, {}};
        } else if (argument != QLatin1String(selfTestSwitch)) {
            commandLine.files.append(argument);
        }
    }
    return commandLine;
}

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

QString requestedText(CommandLine::Request request)
{
    switch (request) {
    case CommandLine::Request::ShowUsage:
        return QStringLiteral("Usage: tarnwick [OPTION]... [FILE]...\n"
                              "Opens each FILE in a tab of the Tarnwick editor.\n"
                              "\n"
                              "  -h, --help       print this help and exit\n"
                              "  -v, --version    print the version and exit\n"
                              "      --self-test  run the built-in checks and exit, with status 0 when all pass\n"
                              "      --           end the options: every later argument is a file\n");
    case CommandLine::Request::ShowVersion:
        return QStringLiteral("Tarnwick 2.1\n");
    // Edit has no text and falls through to the empty return.
    case CommandLine::Request::Edit:
        break;
    }
    return {};
}
