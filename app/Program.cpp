#include "app/Program.h"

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

int runProgram(const QStringList &arguments)
{
    setApplicationIdentity();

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

    // Written out before anything below can take time, so that what the
    // user set is kept even if the process is ended while it ends.
    appSettings().sync();
    window.reset();
    services.reset();
    // Once more for whatever closing wrote, and before a self-test's
    // directory goes, so that nothing lands in it afterwards.
    appSettings().sync();
    settingsDirectory.reset();
    if (ScriptTokenizer::threadsLeftRunning() || RecoveryStore::writersLeftRunning()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
