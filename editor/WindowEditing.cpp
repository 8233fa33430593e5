#include "app/Window.h"

#include "app/Services.h"
#include "editor/EditingAids.h"
#include "editor/Editor.h"
#include "syntax/Themes.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QSettings>

void Window::chooseEditorFont()
{
    bool accepted = false;
    const QFont font = QFontDialog::getFont(&accepted, currentEditor()->font(), this);
    if (!accepted)
        return;
    appSettings().setValue(QStringLiteral("font"), font.toString());
    for (Editor *editor : editors())
        applyAppearance(editor);
}

void Window::resetEditorFont()
{
    appSettings().remove(QStringLiteral("font"));
    forEachWindow([](Window *window) {
        for (Editor *editor : window->editors()) {
            editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            applyAppearance(editor);
        }
    });
}

void Window::chooseActiveRowColor()
{
    const Theme theme = currentTheme();
    const QColor color = QColorDialog::getColor(activeRowColor(theme), this, QStringLiteral("Active Row Color"));
    if (!color.isValid())
        return;
    appSettings().setValue(activeRowColorKey(theme), color);
    for (Editor *editor : editors())
        editor->updateExtraSelections();
}

void Window::resetActiveRowColor()
{
    appSettings().remove(activeRowColorKey(currentTheme()));
    for (Editor *editor : editors())
        editor->updateExtraSelections();
}
