/*
 * Wires a window's folding commands: Fold Current Block, Fold All Blocks and Unfold All, plus the
 * status bar's unfold button. Folding is deferred through the editor's syntax until its spans are
 * current. The callback holds the editor by QPointer, so an editor destroyed in the meantime is
 * skipped. After a fold or an unfold, the status is refreshed for that editor.
 */
#include "editor/WindowFolding.h"

#include "app/Commands.h"
#include "app/Window.h"
#include "editor/Editor.h"
#include "editor/Folding.h"
#include "syntax/Syntax.h"

#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>

namespace {

// Folding needs the spans of the text as it is (braces in strings and
// comments do not count), so it waits for them if they are on their way.
void foldCommand(Window *window, bool all)
{
    // A QPointer turns null if the editor is destroyed before the deferred callback runs.
    QPointer<Editor> editor = window->currentEditor();
    editor->syntax->whenCurrent([window, editor, all] {
        if (!editor)
            return;
        // all picks every block rather than the current one. The count is the number of lines
        // folded, and zero selects the not-found message.
        const int count = foldBlocks(editor, all);
        const QString message = count != 0 ? QStringLiteral("%1 lines folded. Preview is read-only.").arg(count)
                                           : QStringLiteral("No foldable block found");
        // The message stays for 4500 ms.
        window->statusBar()->showMessage(message, 4500);
        window->refreshStatus(editor);
    });
}

void unfoldCurrent(Window *window)
{
    unfoldAll(window->currentEditor());
    window->refreshStatus(window->currentEditor());
}

} // namespace

void addFoldingCommands(Window *window, QMenu *viewMenu)
{
    addCommand(window, viewMenu, QStringLiteral("Fold Current Block"), nativeKeys(QStringLiteral("Ctrl+Alt+[")),
               [window] { foldCommand(window, false); });
    addCommand(window, viewMenu, QStringLiteral("Fold All Blocks"), nativeKeys(QStringLiteral("Ctrl+Alt+Shift+[")),
               [window] { foldCommand(window, true); });
    addCommand(window, viewMenu, QStringLiteral("Unfold All"), nativeKeys(QStringLiteral("Ctrl+Alt+]")),
               [window] { unfoldCurrent(window); });
    // The button and the Unfold All command both go through unfoldCurrent.
    QObject::connect(window->unfoldButton, &QToolButton::clicked, window, [window] { unfoldCurrent(window); });
}
