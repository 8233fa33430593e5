/*
 * Saves and restores which files a window had open across runs, governed by the Reopen Tabs at
 * Start preference. rememberLastTabs records each titled tab's path, cursor line and column, and
 * which tab is current. openAtStart opens any command-line files; with none, it reads the record
 * back through reopenLastTabs. It then offers recovery. The menu toggle rereads the preference
 * whenever the menu opens and deletes the record when switched off.
 */
#include "documents/WindowLastTabs.h"

#include "app/Window.h"
#include "documents/EditorSnapshot.h"
#include "documents/LastTabs.h"
#include "documents/WindowDocuments.h"
#include "documents/WindowRecovery.h"
#include "editor/Editor.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// Long enough to be read once the window has come up.
constexpr int skippedNoticeMilliseconds = 10000;

// Files that are gone or refused are skipped, and named in one message.
void reopenLastTabs(Window *window)
{
    const LastTabs lastTabs = readLastTabs(lastTabsFile());
    QStringList skipped;
    Editor *current = nullptr;
    for (qsizetype i = 0; i < lastTabs.tabs.size(); ++i) {
        const LastTabs::Tab &tab = lastTabs.tabs.at(i);
        Editor *editor = openFileQuietly(window, tab.path);
        if (!editor) {
            skipped.append(QDir::toNativeSeparators(tab.path));
            continue;
        }
        placeCursor(editor, tab.line, tab.column);
        // i counts every stored entry, skipped ones included, so this match still holds when
        // earlier files fail; if the current file itself was skipped, no tab is selected here.
        if (i == lastTabs.current)
            current = editor;
    }
    if (current)
        window->tabs->setCurrentWidget(current);
    if (!skipped.isEmpty()) {
        window->statusBar()->showMessage(QStringLiteral("Could not reopen: ") + skipped.join(QStringLiteral(", ")),
                                         skippedNoticeMilliseconds);
    }
}

} // namespace

void addReopenTabsCommand(Window *window, QMenu *fileMenu)
{
    QAction *toggle = fileMenu->addAction(QStringLiteral("Reopen Tabs at Start"));
    toggle->setCheckable(true);
    toggle->setChecked(Preferences::reopenTabs());
    // Another window's menu may have changed it since.
    QObject::connect(fileMenu, &QMenu::aboutToShow, toggle, [toggle] { toggle->setChecked(Preferences::reopenTabs()); });
    QObject::connect(toggle, &QAction::triggered, window, [](bool on) {
        Preferences::setReopenTabs(on);
        // Nothing is kept about the user's files that is not wanted.
        if (!on)
            QFile::remove(lastTabsFile());
    });
}

void rememberLastTabs(Window *window, Editor *current)
{
    if (!Preferences::reopenTabs())
        return;
    LastTabs lastTabs;
    for (Editor *editor : window->editors()) {
        // Untitled tabs have no path to reopen and are left out, so current indexes only the kept
        // entries: for tabs untitled, a, b with b current, current is 1.
        if (editor->filePath.isEmpty())
            continue;
        if (editor == current)
            lastTabs.current = int(lastTabs.tabs.size());
        const QTextCursor cursor = editor->textCursor();
        // blockNumber is the zero-based paragraph and positionInBlock the column within it, the
        // pair placeCursor takes back on reopening.
        lastTabs.tabs.append({editor->filePath, cursor.blockNumber(), cursor.positionInBlock()});
    }
    writeLastTabs(lastTabsFile(), lastTabs);
}

void openAtStart(Window *window, const QStringList &files)
{
    for (const QString &path : files)
        window->openFile(path);
    // Naming files on the command line suppresses the last session entirely rather than mixing it
    // in.
    if (files.isEmpty() && Preferences::reopenTabs())
        reopenLastTabs(window);
    // Recovery comes after all opening, so a snapshot can land in a tab that already shows its
    // file when that tab has no edits.
    offerRecovery(window);
}
