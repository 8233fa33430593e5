/*
 * Builds the menu commands for the editor font, zoom and active-row highlight. Each command is a
 * lambda that captures the window and calls a helper in this file. The font and colour helpers
 * write the choice to Preferences and then re-apply the current theme to editors, so the change
 * shows. A cancelled dialog leaves both preferences and editors as they were. Zoom acts on the
 * editor it is given and stores nothing.
 */
#include "editor/WindowEditing.h"

#include "app/Commands.h"
#include "app/Window.h"
#include "editor/EditingAids.h"
#include "editor/Editor.h"
#include "settings/Preferences.h"
#include "syntax/Themes.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMenu>

namespace {

// Opens the font dialog on the current editor's font. If accepted, it stores the font's string
// form and re-applies the theme to this window's editors only.
void chooseEditorFont(Window *window)
{
    bool accepted = false;
    // accepted stays false when the dialog is cancelled, and the returned font is then ignored.
    const QFont font = QFontDialog::getFont(&accepted, window->currentEditor()->font(), window);
    if (!accepted)
        return;
    Preferences::setFont(font.toString());
    const Theme theme = currentTheme();
    for (Editor *editor : window->editors())
        editor->applyAppearance(theme);
}

// Drops the stored font, then in every open window sets each editor to the system fixed-width font
// before re-applying the theme.
void resetEditorFont()
{
    Preferences::removeFont();
    Window::forEachWindow([](Window *window) {
        for (Editor *editor : window->editors()) {
            editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            editor->applyAppearance(currentTheme());
        }
    });
}

// The dialog starts at the colour in effect for the current theme. An invalid colour is what the
// dialog returns on cancel.
void chooseActiveRowColor(Window *window)
{
    const Theme theme = currentTheme();
    const QColor color = QColorDialog::getColor(activeRowColor(theme), window, QStringLiteral("Active Row Color"));
    if (!color.isValid())
        return;
    // Keyed by the theme's name and its dark flag, so the choice belongs to this theme alone.
    Preferences::setActiveRowColor(theme.name, theme.dark, color);
    for (Editor *editor : window->editors())
        editor->applyAppearance(theme);
}

void resetActiveRowColor(Window *window)
{
    const Theme theme = currentTheme();
    Preferences::removeActiveRowColor(theme.name, theme.dark);
    for (Editor *editor : window->editors())
        editor->applyAppearance(theme);
}

} // namespace

void addFontCommands(Window *window, QMenu *viewMenu)
{
    addCommand(window, viewMenu, QStringLiteral("Choose Font…"), {}, [window] { chooseEditorFont(window); });
    // The zoom is the view's own, one point a step; it is not stored.
    addEditorCommand(window, viewMenu, QStringLiteral("Zoom In"), nativeKeys(QStringLiteral("Ctrl++")),
                     [](Editor *editor) { editor->zoomIn(1); });
    addEditorCommand(window, viewMenu, QStringLiteral("Zoom Out"), nativeKeys(QStringLiteral("Ctrl+-")),
                     [](Editor *editor) { editor->zoomOut(1); });
}

// Highlight Active Row is a toggle bound to the Preferences getter and setter.
void addActiveRowCommands(Window *window, QMenu *customizeMenu)
{
    addSettingToggle(window, customizeMenu, QStringLiteral("Highlight Active Row"), Preferences::activeRow,
                     Preferences::setActiveRow);
    addCommand(window, customizeMenu, QStringLiteral("Active Row Color…"), {}, [window] { chooseActiveRowColor(window); });
    addCommand(window, customizeMenu, QStringLiteral("Reset Active Row Color"), {},
               [window] { resetActiveRowColor(window); });
}

// Because resetEditorFont takes no window, Ctrl+0 resets the font in every window, not just this
// one.
void addResetFontCommand(Window *window, QMenu *viewMenu)
{
    addCommand(window, viewMenu, QStringLiteral("Reset Editor Font"), nativeKeys(QStringLiteral("Ctrl+0")),
               [] { resetEditorFont(); });
}
