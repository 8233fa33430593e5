#pragma once

#include "app/DocumentTabs.h"

#include <QMainWindow>

#include <functional>

class Editor;
class QAction;
class QActionGroup;
class QFileSystemWatcher;
class QMenu;
class QToolButton;
class StatusLabel;

// A top-level window: a menu bar, a strip of editor tabs and a status bar.
// Its operations are implemented next to the subsystem they belong to, in
// that subsystem's Window*.cpp file.
class Window : public QMainWindow
{
    Q_OBJECT

public:
    Window();
    ~Window() override;

    // Tabs and status (app/Window.cpp)
    Editor *newTab();
    void closeTab(int index);
    bool confirmClose(Editor *editor);
    void refreshStatus(Editor *editor);
    Editor *currentEditor() const;
    QList<Editor *> editors() const;
    // Calls the callable with each top-level window of the application.
    static void forEachWindow(const std::function<void(Window *)> &callable);

    // Menus (app/WindowMenus.cpp)
    void showAbout();

    // Documents (documents/WindowDocuments.cpp)
    void openFile(const QString &path);
    bool saveEditor(Editor *editor, bool saveAs);
    // Reads the editor's file again, as opening reads it, keeping the cursor
    // line; asks first when that would drop unsaved edits.
    bool reloadEditor(Editor *editor);
    void refreshRecents(QMenu *menu);

    // Files changed on disk (documents/WindowDiskChanges.cpp)
    // (Re)starts watching the editor's file, whose bytes it now knows, and
    // removes the editor's bar about it.
    void watchFile(Editor *editor);
    void unwatchFile(const QString &path);
    // Compares the file with the bytes its tab knows and shows, or removes,
    // the bar above that tab's editor.
    void checkFileOnDisk(const QString &path);

    // Themes (syntax/WindowThemes.cpp)
    void createThemeControls(QMenu *viewMenu, QMenu *syntaxMenu, QMenu *customizeMenu);
    void refreshTheme();

    // Languages (languages/WindowLanguages.cpp)
    void createLanguageMenu();
    void reloadLanguages();

    // Search and navigation (search/WindowSearch.cpp)
    void showFindDialog(bool replace);
    void goToLine();
    void goToSymbol();

    DocumentTabs *tabs;
    StatusLabel *statusLabel;
    QMenu *languageMenu = nullptr;
    QAction *darkEditorAction = nullptr;
    bool reuseFirstTab = true;
    QActionGroup *themeGroup = nullptr;
    QToolButton *unfoldButton;
    QFileSystemWatcher *fileWatcher;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Dropped files (documents/WindowDocuments.cpp)
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createMenus();
};
