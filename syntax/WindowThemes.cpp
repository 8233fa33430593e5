/*
 * Builds a window's dark-editor, colour-theme and token-colour commands, and keeps their check
 * marks and the window's editors in step with the current theme. Every command writes its choice
 * to Preferences and then calls refreshAllThemes. That reruns refreshTheme on each window that has
 * built its controls. refreshTheme reads currentTheme once and applies it to the check marks and
 * editors. Token colour commands open a colour dialog seeded with the colour now in effect.
 */
#include "app/Window.h"

#include "app/Commands.h"
#include "editor/Editor.h"
#include "settings/Preferences.h"
#include "syntax/Themes.h"
#include "syntax/TokenSpan.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QMenu>

namespace {

// A theme or token colour change reaches every window.
void refreshAllThemes()
{
    Window::forEachWindow([](Window *window) {
        // Windows whose themeGroup is still null have not reached createThemeControls yet, so they
        // are skipped.
        if (window->themeGroup)
            window->refreshTheme();
    });
}

QString tokenColorCommandText(const QString &kind)
{
    // Capitalizes the first letter and appends an ellipsis, e.g. "comment" becomes "Comment…".
    return kind.left(1).toUpper() + kind.mid(1) + QChar(0x2026);
}

void chooseTokenColor(Window *window, TokenKind kind)
{
    const Theme theme = currentTheme();
    const QColor color = QColorDialog::getColor(tokenColor(theme, kind), window, QStringLiteral("Syntax Token Color"));
    // Cancelling the dialog gives an invalid colour, which leaves the setting untouched.
    if (!color.isValid())
        return;
    setTokenColor(theme, kind, color);
    refreshAllThemes();
}

} // namespace

void Window::createThemeControls(QMenu *viewMenu, QMenu *syntaxMenu, QMenu *customizeMenu)
{
    darkEditorAction = addCommand(this, viewMenu, QStringLiteral("Dark Editor"), {}, [] {
        const Theme theme = currentTheme();
        Preferences::setDark(!theme.dark);
        // When the current theme is not dual, flipping the dark flag also moves the selection to
        // Classic.
        if (!theme.isDual())
            Preferences::setSyntaxTheme(QStringLiteral("Classic"));
        refreshAllThemes();
    });
    darkEditorAction->setCheckable(true);

    QMenu *themeMenu = syntaxMenu->addMenu(QStringLiteral("Color Theme"));
    themeGroup = new QActionGroup(this);
    themeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const QString &name : themeNames()) {
        QAction *action = addCommand(this, themeMenu, name, {}, [name] {
            Preferences::setSyntaxTheme(name);
            refreshAllThemes();
        });
        action->setCheckable(true);
        themeGroup->addAction(action);
    }

    QMenu *tokenColorMenu = customizeMenu->addMenu(QStringLiteral("Syntax Token Colors"));
    for (const TokenKind kind : namedTokenKinds) {
        addCommand(this, tokenColorMenu, tokenColorCommandText(tokenKindName(kind)), {},
                   [this, kind] { chooseTokenColor(this, kind); });
    }
    addCommand(this, customizeMenu, QStringLiteral("Reset Custom Syntax Colors"), {}, [] {
        Preferences::removeSyntaxColors();
        refreshAllThemes();
    });

    // Sets this window's initial check marks and editor colours.
    refreshTheme();
}

void Window::refreshTheme()
{
    const Theme theme = currentTheme();
    if (darkEditorAction)
        darkEditorAction->setChecked(theme.dark);
    if (themeGroup) {
        for (QAction *action : themeGroup->actions())
            action->setChecked(action->text() == theme.name);
    }
    for (Editor *editor : editors())
        editor->applyAppearance(theme);
}
