#include "app/Window.h"

#include "editor/Editor.h"
#include "editor/Folding.h"
#include "search/FindReplace.h"
#include "search/SymbolIndex.h"
#include "syntax/Syntax.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>

#include <functional>

void Window::showFindDialog(bool replace)
{
    Editor *editor = currentEditor();
    if (!editor || (replace && editor->isReadOnly()))
        return;

    QDialog dialog(this);
    dialog.setWindowTitle(replace ? QStringLiteral("Find and Replace") : QStringLiteral("Find"));
    auto *form = new QFormLayout(&dialog);

    auto *findField = new QLineEdit(editor->textCursor().selectedText(), &dialog);
    form->addRow(QStringLiteral("Find"), findField);
    QLineEdit *replaceField = nullptr;
    if (replace) {
        replaceField = new QLineEdit(&dialog);
        form->addRow(QStringLiteral("Replace"), replaceField);
    }
    auto *caseSensitiveBox = new QCheckBox(QStringLiteral("Case sensitive"), &dialog);
    form->addRow(caseSensitiveBox);
    auto *regularExpressionBox = new QCheckBox(QStringLiteral("Regular expression"), &dialog);
    form->addRow(regularExpressionBox);
    auto *resultLabel = new QLabel(&dialog);
    form->addRow(resultLabel);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    const auto options = [=] {
        return SearchOptions{findField->text(), replaceField ? replaceField->text() : QString(),
                             caseSensitiveBox->isChecked(), regularExpressionBox->isChecked()};
    };
    const auto addAction = [&](const QString &text, const std::function<QString(const SearchOptions &)> &operation) {
        QPushButton *button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        connect(button, &QPushButton::clicked, &dialog, [=] {
            const QString status = operation(options());
            if (!status.isEmpty())
                resultLabel->setText(status);
        });
    };
    addAction(QStringLiteral("Next"), [editor](const SearchOptions &o) { return findMatch(editor, o, false); });
    addAction(QStringLiteral("Previous"), [editor](const SearchOptions &o) { return findMatch(editor, o, true); });
    if (replace) {
        addAction(QStringLiteral("Replace"), [editor](const SearchOptions &o) { return replaceCurrent(editor, o); });
        addAction(QStringLiteral("Replace All"), [editor](const SearchOptions &o) { return replaceAll(editor, o); });
    }

    dialog.exec();
}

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
        const int line = editor->document()->findBlock(int(symbol.position)).blockNumber() + 1;
        items.append(QStringLiteral("%1  (line %2)").arg(symbol.name, QString::number(line)));
    }

    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(this, QStringLiteral("Go to Symbol"), QStringLiteral("Symbol"), items, 0, false, &ok);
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
