#include "app/CommandLine.h"
#include "app/SelfTest.h"
#include "app/Services.h"
#include "app/StartUp.h"
#include "app/Window.h"
#include "documents/RecoveryStore.h"
#include "documents/WindowLastTabs.h"
#include "languages/Catalogue.h"
#include "settings/Preferences.h"
#include "syntax/ScriptTokenizer.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char *argv[])
{
    // Answered before the application object exists, which would need a
    // display; nothing reaches the settings either.
    const QString requested = requestedText(parseCommandLine(argumentList(argc, argv)).request);
    if (!requested.isEmpty()) {
        std::fputs(requested.toLocal8Bit().constData(), stdout);
        return 0;
    }

    auto application = std::make_unique<QApplication>(argc, argv);
    setApplicationIdentity();

    const QStringList arguments = QCoreApplication::arguments();
    const bool selfTest = hasSelfTestSwitch(arguments);
    std::unique_ptr<QTemporaryDir> settingsDirectory;
    if (selfTest) {
        settingsDirectory = std::make_unique<QTemporaryDir>();
        if (!settingsDirectory->isValid())
            return 1;
        redirectSettings(*settingsDirectory);
    }

    auto services = std::make_unique<Services>();

    auto window = std::make_unique<Window>();
    int status = 0;
    if (selfTest) {
        const bool passed = runSyntaxCheck(scriptTokenizer(), builtInLanguages()) && runFileAndTabChecks(window.get());
        status = passed ? 0 : 1;
    } else {
        openAtStart(window.get(), parseCommandLine(arguments).files);
        window->show();
        status = QApplication::exec();
    }

    window.reset();
    services.reset();
    // Write out what is pending now: so nothing lands in a self-test's
    // directory once it is gone, and nothing is lost if the process ends early.
    appSettings().sync();
    settingsDirectory.reset();
    if (ScriptTokenizer::threadsLeftRunning() || RecoveryStore::writersLeftRunning()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    application.reset();
    return status;
}
