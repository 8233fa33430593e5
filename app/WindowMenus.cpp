/*
 * Builds a window's menu bar and wires each entry to a Window method or to a subsystem's command
 * helper. The constructor calls it after the tabs, status label and unfold button exist, since
 * several commands and the status bar setup use them. Commands that act on tabs go through
 * closeTab, newTab and the tab widget's current index, so they follow whichever tab is current
 * when they run. Helpers from other subsystems add their own entries at the point where they are
 * called, so the call order here sets the order users see.
 */
#include "app/Window.h"

#include "app/AboutBox.h"
#include "app/Commands.h"
#include "documents/WindowDocuments.h"
#include "editor/Completion.h"
#include "editor/Editor.h"
#include "editor/WindowEditing.h"
#include "editor/WindowFolding.h"
#include "languages/WindowLanguages.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

void openNewWindow()
{
    auto *window = new Window;
    // Only extra windows opened here delete themselves on close; main owns the first window and
    // destroys it itself.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void showNextTab(QTabWidget *tabs)
{
    // Wraps from the last tab to the first: with 3 tabs at index 2, (2 + 1) % 3 gives 0.
    tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
}

void showPreviousTab(QTabWidget *tabs)
{
    // Adds count before subtracting, because % on a negative number stays negative in C++: at
    // index 0 with 3 tabs, (0 + 3 - 1) % 3 gives 2, where (0 - 1) % 3 would give -1.
    tabs->setCurrentIndex((tabs->currentIndex() + tabs->count() - 1) % tabs->count());
}

} // namespace

// Each menu is built in the order its entries show; the commands of a
// subsystem come from its Window*.cpp file.
void Window::createMenus()
{
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    // Both lists of keys trigger it: the platform's standard New keys and Ctrl+T.
    addCommand(this, fileMenu, QStringLiteral("New Tab"),
               standardShortcuts(QKeySequence::New) + nativeKeys(QStringLiteral("Ctrl+T")), [this] { newTab(); });
    addCommand(this, fileMenu, QStringLiteral("New Window"), nativeKeys(QStringLiteral("Ctrl+Shift+N")),
               [] { openNewWindow(); });
    addDocumentCommands(this, fileMenu);
    // Goes through closeTab, so a modified document still asks about unsaved changes, and closing
    // the last tab opens a fresh one.
    addCommand(this, fileMenu, QStringLiteral("Close Tab"), standardShortcuts(QKeySequence::Close),
               [this] { closeTab(tabs->currentIndex()); });
    // Each window gets a close event, so closeEvent asks about every modified tab; a Cancel there
    // leaves that window open.
    addCommand(this, fileMenu, QStringLiteral("Quit"), standardShortcuts(QKeySequence::Quit),
               [] { QApplication::closeAllWindows(); });

    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    addEditorCommand(this, editMenu, QStringLiteral("Undo"), standardShortcuts(QKeySequence::Undo),
                     [](Editor *editor) { editor->undo(); });
    addEditorCommand(this, editMenu, QStringLiteral("Redo"), standardShortcuts(QKeySequence::Redo),
                     [](Editor *editor) { editor->redo(); });
    addEditorCommand(this, editMenu, QStringLiteral("Cut"), standardShortcuts(QKeySequence::Cut),
                     [](Editor *editor) { editor->cut(); });
    addEditorCommand(this, editMenu, QStringLiteral("Copy"), standardShortcuts(QKeySequence::Copy),
                     [](Editor *editor) { editor->copy(); });
    addEditorCommand(this, editMenu, QStringLiteral("Paste"), standardShortcuts(QKeySequence::Paste),
                     [](Editor *editor) { editor->paste(); });
    addEditorCommand(this, editMenu, QStringLiteral("Select All"), standardShortcuts(QKeySequence::SelectAll),
                     [](Editor *editor) { editor->selectAll(); });
    addEditorCommand(this, editMenu, QStringLiteral("Select Line"), nativeKeys(QStringLiteral("Ctrl+Shift+L")),
                     [](Editor *editor) { editor->selectLine(); });
    addEditorCommand(this, editMenu, QStringLiteral("Complete Word"), nativeKeys(QStringLiteral("Ctrl+Space")),
                     completeWord);

    QMenu *searchMenu = menuBar()->addMenu(QStringLiteral("&Search"));
    addCommand(this, searchMenu, QStringLiteral("Find…"), standardShortcuts(QKeySequence::Find),
               [this] { showFindDialog(false); });
    addCommand(this, searchMenu, QStringLiteral("Replace…"), standardShortcuts(QKeySequence::Replace),
               [this] { showFindDialog(true); });
    addCommand(this, searchMenu, QStringLiteral("Go to Line…"), nativeKeys(QStringLiteral("Ctrl+L")), [this] { goToLine(); });
    addCommand(this, searchMenu, QStringLiteral("Go to Symbol…"), nativeKeys(QStringLiteral("Ctrl+Shift+O")),
               [this] { goToSymbol(); });

    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    addSettingToggle(this, viewMenu, QStringLiteral("Word Wrap"), Preferences::wrap, Preferences::setWrap);
    addFontCommands(this, viewMenu);
    // The theme controls put Dark Editor here, and the rest into the Syntax menu.
    QMenu *syntaxMenu = menuBar()->addMenu(QStringLiteral("S&yntax"));
    // Parented to the Syntax menu, which owns it. It exists before the theme controls so they can
    // fill it, but joins the Syntax menu only later, after the entries they put there.
    auto *customizeMenu = new QMenu(QStringLiteral("Customize Colors"), syntaxMenu);
    createThemeControls(viewMenu, syntaxMenu, customizeMenu);
    viewMenu->addSeparator();
    addFoldingCommands(this, viewMenu);
    addResetFontCommand(this, viewMenu);
    // Hidden from the start; refreshStatus shows it only while the current editor is read-only.
    unfoldButton->setText(QStringLiteral("Unfold and Edit"));
    unfoldButton->hide();
    // Added after the status label that the constructor placed, so it sits after that label in the
    // permanent area.
    statusBar()->addPermanentWidget(unfoldButton, 0);

    syntaxMenu->addMenu(customizeMenu);
    addActiveRowCommands(this, customizeMenu);
    addLanguageCommands(this, syntaxMenu);
    addCustomLanguageCommands(this, syntaxMenu);

    QMenu *windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    addCommand(this, windowMenu, QStringLiteral("Next Tab"), nativeKeys(QStringLiteral("Ctrl+Tab")),
               [this] { showNextTab(tabs); });
    addCommand(this, windowMenu, QStringLiteral("Previous Tab"), nativeKeys(QStringLiteral("Ctrl+Shift+Tab")),
               [this] { showPreviousTab(tabs); });

    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    // The empty list gives this entry no shortcut.
    addCommand(this, helpMenu, QStringLiteral("About Tarnwick"), {}, [this] { showAbout(); });
}

void Window::showAbout()
{
    // A modal box on the stack: exec blocks until the user closes it, and it is destroyed when the
    // method returns.
    QMessageBox box(this);
    fillAboutBox(box);
    box.exec();
}
