#include "app/Window.h"

#include "app/AboutBox.h"
#include "app/Commands.h"
#include "app/Services.h"
#include "documents/WindowDocuments.h"
#include "editor/Completion.h"
#include "editor/Editor.h"
#include "editor/WindowFolding.h"
#include "syntax/Themes.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

void Window::createMenus()
{
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *newTabAction = addCommand(this, fileMenu, QStringLiteral("New Tab"), QKeySequence::New, [this] { newTab(); });
    newTabAction->setShortcuts({QKeySequence(QKeySequence::New), nativeKeys(QStringLiteral("Ctrl+T"))});
    addDocumentCommands(this, fileMenu);
    addCommand(this, fileMenu, QStringLiteral("Close Tab"), QKeySequence::Close, [this] { closeTab(tabs->currentIndex()); });
    addCommand(this, fileMenu, QStringLiteral("Quit"), QKeySequence::Quit, [] { QApplication::closeAllWindows(); });

    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    addEditorCommand(this, editMenu, QStringLiteral("Undo"), QKeySequence::Undo, [](Editor *editor) { editor->undo(); });
    addEditorCommand(this, editMenu, QStringLiteral("Redo"), QKeySequence::Redo, [](Editor *editor) { editor->redo(); });
    addEditorCommand(this, editMenu, QStringLiteral("Cut"), QKeySequence::Cut, [](Editor *editor) { editor->cut(); });
    addEditorCommand(this, editMenu, QStringLiteral("Copy"), QKeySequence::Copy, [](Editor *editor) { editor->copy(); });
    addEditorCommand(this, editMenu, QStringLiteral("Paste"), QKeySequence::Paste, [](Editor *editor) { editor->paste(); });
    addEditorCommand(this, editMenu, QStringLiteral("Select All"), QKeySequence::SelectAll,
                     [](Editor *editor) { editor->selectAll(); });

    QMenu *searchMenu = menuBar()->addMenu(QStringLiteral("&Search"));
    addCommand(this, searchMenu, QStringLiteral("Find…"), QKeySequence::Find, [this] { showFindDialog(false); });
    addCommand(this, searchMenu, QStringLiteral("Replace…"), QKeySequence::Replace, [this] { showFindDialog(true); });
    addCommand(this, searchMenu, QStringLiteral("Go to Line…"), nativeKeys(QStringLiteral("Ctrl+L")), [this] { goToLine(); });

    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    addSettingToggle(viewMenu, QStringLiteral("Word Wrap"), QStringLiteral("wrap"), false);
    addCommand(this, viewMenu, QStringLiteral("Choose Font…"), {}, [this] { chooseEditorFont(); });
    addEditorCommand(this, viewMenu, QStringLiteral("Zoom In"), nativeKeys(QStringLiteral("Ctrl++")),
                     [](Editor *editor) { editor->zoomIn(1); });
    addEditorCommand(this, viewMenu, QStringLiteral("Zoom Out"), nativeKeys(QStringLiteral("Ctrl+-")),
                     [](Editor *editor) { editor->zoomOut(1); });

    QMenu *syntaxMenu = menuBar()->addMenu(QStringLiteral("S&yntax"));
    auto *customizeMenu = new QMenu(QStringLiteral("Customize Colors"), syntaxMenu);
    createThemeControls(viewMenu, syntaxMenu, customizeMenu);
    syntaxMenu->addMenu(customizeMenu);
    addSettingToggle(customizeMenu, QStringLiteral("Highlight Active Row"), QStringLiteral("activeRow"), true);
    addCommand(this, customizeMenu, QStringLiteral("Active Row Color…"), {}, [this] { chooseActiveRowColor(); });
    addCommand(this, customizeMenu, QStringLiteral("Reset Active Row Color"), {}, [this] { resetActiveRowColor(); });
    addCommand(this, syntaxMenu, QStringLiteral("Detect Automatically"), {}, [this] { detectLanguageAutomatically(); });
    languageMenu = syntaxMenu->addMenu(QStringLiteral("Language"));
    createLanguageMenu();

    addMacCommands(fileMenu, editMenu, searchMenu, viewMenu, syntaxMenu);

    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(this, helpMenu, QStringLiteral("About Tarnwick"), {}, [this] { showAbout(); });
}

void Window::addMacCommands(QMenu *fileMenu, QMenu *editMenu, QMenu *searchMenu, QMenu *viewMenu, QMenu *syntaxMenu)
{
    auto *newWindowAction = new QAction(QStringLiteral("New Window"), fileMenu);
    newWindowAction->setShortcut(nativeKeys(QStringLiteral("Ctrl+Shift+N")));
    connect(newWindowAction, &QAction::triggered, this, [] { openNewWindow(); });
    fileMenu->insertAction(fileMenu->actions().at(1), newWindowAction);

    auto *recentMenu = new QMenu(QStringLiteral("Open Recent"), fileMenu);
    fileMenu->insertMenu(fileMenu->actions().at(3), recentMenu);
    connect(recentMenu, &QMenu::aboutToShow, this, [this, recentMenu] { refreshRecents(recentMenu); });

    addEditorCommand(this, editMenu, QStringLiteral("Select Line"), nativeKeys(QStringLiteral("Ctrl+Shift+L")),
                     [](Editor *editor) { editor->selectLine(); });
    addEditorCommand(this, editMenu, QStringLiteral("Complete Word"), nativeKeys(QStringLiteral("Ctrl+Space")),
                     completeWord);
    addCommand(this, searchMenu, QStringLiteral("Go to Symbol…"), nativeKeys(QStringLiteral("Ctrl+Shift+O")), [this] { goToSymbol(); });

    viewMenu->addSeparator();
    addFoldingCommands(this, viewMenu);
    unfoldButton->setText(QStringLiteral("Unfold and Edit"));
    unfoldButton->hide();
    statusBar()->addPermanentWidget(unfoldButton, 0);
    addCommand(this, viewMenu, QStringLiteral("Reset Editor Font"), nativeKeys(QStringLiteral("Ctrl+0")), [this] { resetEditorFont(); });

    QMenu *customMenu = syntaxMenu->addMenu(QStringLiteral("Custom Languages"));
    addCommand(this, customMenu, QStringLiteral("Import JSON Definition…"), {}, [this] { importLanguageDefinition(); });
    addCommand(this, customMenu, QStringLiteral("Remove All Custom Languages"), {}, [this] { removeCustomLanguages(); });

    QMenu *windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    addCommand(this, windowMenu, QStringLiteral("Next Tab"), nativeKeys(QStringLiteral("Ctrl+Tab")), [this] { nextTab(); });
    addCommand(this, windowMenu, QStringLiteral("Previous Tab"), nativeKeys(QStringLiteral("Ctrl+Shift+Tab")), [this] { previousTab(); });
}

QAction *Window::addSettingToggle(QMenu *menu, const QString &text, const QString &key, bool defaultValue)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(appSettings().value(key, defaultValue).toBool());
    connect(action, &QAction::toggled, this, [this, key](bool checked) {
        appSettings().setValue(key, checked);
        for (Editor *editor : editors())
            applyAppearance(editor);
    });
    return action;
}

void Window::showAbout()
{
    QMessageBox box(this);
    fillAboutBox(box);
    box.exec();
}
