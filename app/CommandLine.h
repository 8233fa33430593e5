#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. "--help" and "-h" ask for the usage,
// "--version" and "-v" for the version; the first of them counts. "--" ends
// the options, so that a file named like one can still be opened after it.
// Every other argument keeps its meaning: "--self-test" is the self-test
// switch wherever it stands, anything else is a file.
struct CommandLine
{
    enum class Request { Edit, ShowUsage, ShowVersion };

    Request request = Request::Edit;
    QStringList files; // in command-line order; none with a request
};

// Argument 0 is the program itself.
CommandLine parseCommandLine(const QStringList &arguments);

// The arguments as main receives them, decoded from the local 8-bit encoding.
QStringList argumentList(int argc, char *argv[]);

// What to print on standard output for the request, ending in a line break;
// empty for Edit.
QString requestedText(CommandLine::Request request);
