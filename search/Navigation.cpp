/*
 * Navigation commands of the window: jumping to a line number typed by the user, or to a
 * declaration picked from the symbols found in the current editor's text, then centering the view
 * on the new cursor.
 */
#include "app/Window.h"

#include "editor/Editor.h"
#include "editor/Folding.h"
#include "search/SymbolIndex.h"
#include "syntax/Syntax.h"

#include <QInputDialog>
#include <QStatusBar>
#include <QTextBlock>

void Window::goToLine()
{
    Editor *editor = currentEditor();
    bool ok = false;
    const int line = QInputDialog::getInt(this, QStringLiteral("Go to Line"), QStringLiteral("Line"),
                                          editor->textCursor().blockNumber() + 1, 1, editor->blockCount(), 1, &ok);
    if (!ok)
        return;
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(line - 1)));
    editor->centerCursor();
}

void Window::goToSymbol()
{
    Editor *editor = currentEditor();
    const QList<SymbolEntry> symbols = collectSymbols(editor->toPlainText(), editor->syntax->languageId);
    if (symbols.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("No symbols found"), 4000);
        return;
    }

    QStringList items;
    for (const SymbolEntry &symbol : symbols) {
        // Each label shows the 1-based line of the block that holds the symbol's position.
        const int line = editor->document()->findBlock(int(symbol.position)).blockNumber() + 1;
        items.append(QStringLiteral("%1  (line %2)").arg(symbol.name, QString::number(line)));
    }

    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(this, QStringLiteral("Go to Symbol"), QStringLiteral("Symbol"), items, 0, false, &ok);
    // The chosen label is mapped back to its symbol by its place in the list.
    const qsizetype index = items.indexOf(chosen);
    if (!ok || index < 0)
        return;

    unfoldAll(editor);
    QTextCursor cursor(editor->document());
    cursor.setPosition(int(symbols.at(index).position));
    editor->setTextCursor(cursor);
    editor->centerCursor();
    refreshStatus(editor);
}
