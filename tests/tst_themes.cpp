/*
 * Tests for the colour themes: the theme table, how the stored "syntaxTheme" and "dark" settings
 * choose the theme in force, per-token colour overrides kept under "syntaxColor/<group>/<kind>"
 * keys, and how the window's View menu, check marks and every open editor follow those choices.
 * The helpers write settings through appSettings, find theme actions by their text, and build an
 * editor whose first token is a keyword, so the colour actually drawn can be read back from the
 * text layout. Qt Test calls init before every test function, and init runs
 * TestEnvironment::clearSettings.
 */
#include "TestSupport.h"

#include "app/Window.h"
#include "DialogAnswers.h"
#include "editor/Editor.h"
#include "languages/Languages.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"
#include "syntax/Themes.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// The fourteen theme names in menu order. The table has 16 rows because Classic and Studio each
// have a light row and a dark row. So Classic is at rows 0 and 1, Studio at rows 2 and 3, Nord at
// row 5, Paper at row 10, and High Contrast Light at row 15.
const QStringList menuThemeNames = {
    QStringLiteral("Classic"),         QStringLiteral("Studio"),          QStringLiteral("Midnight"),
    QStringLiteral("Nord"),            QStringLiteral("Dracula"),         QStringLiteral("Monokai"),
    QStringLiteral("Solarized Dark"),  QStringLiteral("Solarized Light"), QStringLiteral("Paper"),
    QStringLiteral("Forest"),          QStringLiteral("Ocean"),           QStringLiteral("Rose"),
    QStringLiteral("High Contrast Dark"), QStringLiteral("High Contrast Light"),
};

// A short name for the shared settings object. Tests write keys here before constructing windows
// or calling currentTheme, and the code under test then reads them.
QSettings &settings()
{
    return appSettings();
}

// A theme record's colours as "#rrggbb" texts: background, text, gutter
// background, line number, active row, selection, then the nine token colours.
QStringList colourNames(const Theme &theme)
{
    QStringList names;
    // QColor::name gives lowercase "#rrggbb" with no alpha, which is the form the expected strings
    // in themeTable_data use.
    for (const QColor &color : {theme.background, theme.text, theme.gutterBackground, theme.lineNumber, theme.activeRow,
                                theme.selection})
        names.append(color.name());
    for (const QColor &color : theme.tokenColors)
        names.append(color.name());
    return names;
}

// Matches the action text exactly and returns nullptr when nothing matches. Callers trigger the
// result directly, so they pass only names from menuThemeNames.
QAction *themeAction(Window &window, const QString &name)
{
    for (QAction *action : window.themeGroup->actions()) {
        if (action->text() == name)
            return action;
    }
    return nullptr;
}

// The theme group is exclusive, so tests compare this against a one-name list. That comparison
// fails if no action is checked or if several are.
QStringList checkedThemes(Window &window)
{
    QStringList names;
    for (QAction *action : window.themeGroup->actions()) {
        if (action->isChecked())
            names.append(action->text());
    }
    return names;
}

// applyAppearance sets the palette's Base role to the theme background, so this reads the
// background the editor shows.
QColor baseColour(Editor *editor)
{
    return editor->palette().color(QPalette::Active, QPalette::Base);
}

// The current editor of the window, holding a keyword of a small custom
// language and tokenised; keywordColour() reads how that keyword is drawn.
Editor *editorWithKeyword(Window &window)
{
    // The validated record carries an "id" entry, which is used below to switch the editor's
    // syntax to this language.
    const QJsonObject record =
        validateDefinition(QByteArrayLiteral(R"({"name":"Theme Fixture","extensions":[],"keywords":["task"]})"));
    storeCustomLanguage(record);
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("task x"));
    editor->syntax->setLanguage(record.value(QLatin1String("id")).toString());
    // Tokenises straight away so the first block's layout already holds format ranges when the
    // caller reads keywordColour.
    editor->syntax->retokenizeNow();
    return editor;
}

QColor keywordColour(Editor *editor)
{
    // In "task x" the first format range is the keyword "task". An empty range list yields an
    // invalid QColor.
    const QList<QTextLayout::FormatRange> ranges = editor->document()->firstBlock().layout()->formats();
    return ranges.isEmpty() ? QColor() : ranges.first().format.foreground().color();
}

// Writes both keys that select a theme. For themes without a light and dark pair, the dark value
// is only a stored preference.
void useTheme(const QString &name, bool dark)
{
    settings().setValue(QStringLiteral("syntaxTheme"), name);
    settings().setValue(QStringLiteral("dark"), dark);
}

} // namespace

// The slots run in the order they are declared. Each name_data slot supplies the rows for the slot
// of the same name.
class ThemesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears settings before each test so that a stored theme, colour override or wrap value from
    // one test cannot leak into the next.
    void init()
    {
        TestEnvironment::clearSettings();
    }

    // Each colours string holds 15 values in colourNames order: the six surface colours, then the
    // nine token colours.
    void themeTable_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("colours");

        QTest::newRow("Classic light") << 0 << "Classic" << false
            << "#ffffff #202832 #f0f3f6 #82909e #e4effc #cee1f7 #68776b #a12c32 #7137a5 #174c9c #006b78 #795500 #006a78 #4b4c57 #994b14";
        QTest::newRow("Classic dark") << 1 << "Classic" << true
            << "#202832 #e2e8f0 #19212b #94a3b8 #29394b #354968 #8db69a #f0a5a0 #d5a4f5 #8ab7ff #72d7e1 #f0cd82 #80dfcf #bbc3d0 #f3bc82";
        QTest::newRow("Studio dark") << 3 << "Studio" << true
            << "#202832 #e2e8f0 #19212b #94a3b8 #29394b #354968 #6a9955 #ce9178 #c586c0 #b5cea8 #569cd6 #dcdcaa #4ec9b0 #d4d4d4 #9cdcfe";
        QTest::newRow("Nord") << 5 << "Nord" << true
            << "#2e3440 #eceff4 #292e39 #aab7ca #3b4252 #4c566a #aab7ca #a3be8c #81a1c1 #b48ead #88c0d0 #8fbcbb #ebcb8b #d8dee9 #d08770";
        QTest::newRow("Solarized Light") << 9 << "Solarized Light" << false
            << "#fdf6e3 #475d63 #eee8d5 #657b83 #f3ebd7 #ded8bd #657b83 #00756c #526900 #a32369 #17649a #805900 #00756c #475d63 #a33b13";
        QTest::newRow("High Contrast Light") << 15 << "High Contrast Light" << false
            << "#ffffff #000000 #f1f1f1 #444444 #e9f0ff #ccdfff #444444 #005500 #660099 #003399 #990000 #704000 #005566 #000000 #883300";
    }

    void themeTable()
    {
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(QString, colours);

        const QList<Theme> &table = ::themeTable();
        // The 16 rows are the fourteen menu names plus the second row of Classic and of Studio.
        QCOMPARE(table.size(), 16);
        QCOMPARE(table.at(row).name, name);
        QCOMPARE(table.at(row).dark, dark);
        QCOMPARE(colourNames(table.at(row)).join(QLatin1Char(' ')), colours);
    }

    void everyThemeIsComplete()
    {
        QStringList names;
        for (const Theme &theme : ::themeTable()) {
            names.append(theme.name);
            // Each theme carries exactly one colour per token kind.
            QCOMPARE(qsizetype(theme.tokenColors.size()), tokenKinds().size());
            QList<QColor> colours = {theme.background, theme.text,      theme.gutterBackground,
                                     theme.lineNumber, theme.activeRow, theme.selection};
            colours.append(QList<QColor>(theme.tokenColors.cbegin(), theme.tokenColors.cend()));
            for (const QColor &colour : colours)
                QVERIFY2(colour.isValid(), qPrintable(theme.name));
            // Classic and Studio are the only themes with both a light and a dark row, and isDual
            // must be true for exactly those two.
            QCOMPARE(theme.isDual(), theme.name == QLatin1String("Classic") || theme.name == QLatin1String("Studio"));
        }
        // removeDuplicates keeps the first occurrence of each name, so this folds the paired
        // Classic and Studio rows. The comparison then also requires the table to be in menu
        // order.
        names.removeDuplicates();
        QCOMPARE(names, menuThemeNames);
        QCOMPARE(themeNames(), menuThemeNames);
    }

    // The rows set out the selection rules. With no name stored, Classic is used and dark picks
    // row 0 or 1. Classic and Studio pick their row by the dark flag. Other themes ignore the
    // flag, so Nord is row 5 either way and Paper stays row 10 even with dark true. Name matching
    // is case-sensitive: "nord" or "Sepia" falls back to Classic, light or dark by the flag.
    void currentTheme_data()
    {
        QTest::addColumn<QVariant>("storedName");
        QTest::addColumn<QVariant>("storedDark");
        QTest::addColumn<int>("row");

        QTest::newRow("nothing stored") << QVariant() << QVariant() << 0;
        QTest::newRow("dark alone") << QVariant() << QVariant(true) << 1;
        QTest::newRow("Studio light") << QVariant("Studio") << QVariant(false) << 2;
        QTest::newRow("Studio dark") << QVariant("Studio") << QVariant(true) << 3;
        QTest::newRow("Nord, dark false") << QVariant("Nord") << QVariant(false) << 5;
        QTest::newRow("Nord, dark true") << QVariant("Nord") << QVariant(true) << 5;
        QTest::newRow("light theme, dark true") << QVariant("Paper") << QVariant(true) << 10;
        QTest::newRow("wrong case, dark") << QVariant("nord") << QVariant(true) << 1;
        QTest::newRow("wrong case, light") << QVariant("nord") << QVariant(false) << 0;
        QTest::newRow("unknown name") << QVariant("Sepia") << QVariant() << 0;
    }

    void currentTheme()
    {
        QFETCH(QVariant, storedName);
        QFETCH(QVariant, storedDark);
        QFETCH(int, row);

        // Only valid variants are written, so the "nothing stored" rows leave the keys absent and
        // exercise the defaults.
        if (storedName.isValid())
            settings().setValue(QStringLiteral("syntaxTheme"), storedName);
        if (storedDark.isValid())
            settings().setValue(QStringLiteral("dark"), storedDark);

        const Theme expected = ::themeTable().at(row);
        const Theme theme = ::currentTheme();
        // The result is compared field by field: name, dark flag, and all fifteen colours.
        QCOMPARE(theme.name, expected.name);
        QCOMPARE(theme.dark, expected.dark);
        QCOMPARE(colourNames(theme), colourNames(expected));
    }

    // The group part of the key is "light" or "dark" for Classic and Studio, so both of them share
    // a group. Other themes use their own name, as in "syntaxColor/Nord/keyword".
    void tokenColorKey_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");

        QTest::newRow("Classic light") << 0 << "keyword" << "syntaxColor/light/keyword";
        QTest::newRow("Classic dark") << 1 << "comment" << "syntaxColor/dark/comment";
        QTest::newRow("Studio light") << 2 << "keyword" << "syntaxColor/light/keyword";
        QTest::newRow("Studio dark") << 3 << "variable" << "syntaxColor/dark/variable";
        QTest::newRow("Nord") << 5 << "keyword" << "syntaxColor/Nord/keyword";
        QTest::newRow("High Contrast Dark") << 14 << "type" << "syntaxColor/High Contrast Dark/type";
    }

    void tokenColorKey()
    {
        QFETCH(int, row);
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QCOMPARE(::tokenColorKey(::themeTable().at(row), tokenKindNamed(kind)), key);
    }

    // Lookups run against Classic light. With nothing stored, the table colour is used: #a12c32 is
    // its string colour, the second token value. A stored QColor or colour-name text wins.
    // Unparseable stored text gives an invalid colour rather than the table colour. "tag", and
    // "String" in capitals, are not among the nine kinds and give an invalid colour even when a
    // value is stored.
    void tokenColor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QColor>("expected");

        QTest::newRow("table colour") << "string" << QVariant() << QColor("#a12c32");
        QTest::newRow("stored colour") << "string" << QVariant(QColor("#123456")) << QColor("#123456");
        QTest::newRow("stored colour name") << "string" << QVariant("#abcdef") << QColor("#abcdef");
        QTest::newRow("stored garbage") << "string" << QVariant("not a colour") << QColor();
        QTest::newRow("kind outside the nine") << "tag" << QVariant() << QColor();
        QTest::newRow("kind outside the nine, stored") << "tag" << QVariant(QColor("#123456")) << QColor();
        QTest::newRow("kind in capitals") << "String" << QVariant() << QColor();
    }

    void tokenColor()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, stored);
        QFETCH(QColor, expected);

        const Theme classic = ::themeTable().at(0);
        // Row 0 is Classic light, so its overrides live under the "light" group.
        if (stored.isValid())
            settings().setValue(QStringLiteral("syntaxColor/light/") + kind, stored);
        QCOMPARE(::tokenColor(classic, tokenKindNamed(kind)), expected);
    }

    void appearanceOfOneEditor_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("pointSize");

        QTest::newRow("Classic, no wrap, 9 pt") << "Classic" << false << false << 9;
        QTest::newRow("Studio dark, wrap, 21 pt") << "Studio" << true << true << 21;
        QTest::newRow("Solarized Light, wrap, 14 pt") << "Solarized Light" << false << true << 14;
    }

    void appearanceOfOneEditor()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        QFETCH(bool, wrap);
        QFETCH(int, pointSize);

        Editor editor;
        useTheme(theme, dark);
        settings().setValue(QStringLiteral("wrap"), wrap);
        // The font is stored as QFont::toString text. applyAppearance reads it together with the
        // wrap flag and the theme record passed in.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(pointSize);
        settings().setValue(QStringLiteral("font"), font.toString());
        editor.applyAppearance(::currentTheme());

        const Theme record = ::currentTheme();
        // All three colour groups are checked so the editor keeps the same colours when inactive
        // or disabled. Selected text keeps the theme's text colour.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QPalette palette = editor.palette();
            QCOMPARE(palette.color(group, QPalette::Base), record.background);
            QCOMPARE(palette.color(group, QPalette::Text), record.text);
            QCOMPARE(palette.color(group, QPalette::Highlight), record.selection);
            QCOMPARE(palette.color(group, QPalette::HighlightedText), record.text);
        }
        QCOMPARE(editor.font().pointSize(), pointSize);
        // Tab stops are four space widths of the chosen font. For example, a space 7 px wide gives
        // 28.0.
        const int spaceWidth = QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
        QVERIFY(spaceWidth > 0);
        QCOMPARE(editor.tabStopDistance(), 4.0 * spaceWidth);
        QCOMPARE(editor.lineWrapMode(), wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // The gutter has to be resized to gutterWidth after the font changes.
        QCOMPARE(editor.gutter->width(), editor.gutterWidth());
    }

    // "Mono,abc,1,2" cannot be parsed by QFont::fromString, which warns. ignoreMessage expects
    // that warning, and the test fails if it is not emitted.
    void unusableFontIsIgnored()
    {
        Editor editor;
        QFont font = editor.font();
        font.setPointSize(31);
        editor.setFont(font);
        settings().setValue(QStringLiteral("font"), QStringLiteral("Mono,abc,1,2"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QFont::fromString")));
        editor.applyAppearance(::currentTheme());
        // The unparseable setting leaves the editor on its 31 pt font, and tab stops are still
        // computed from that font.
        QCOMPARE(editor.font().pointSize(), 31);
        QCOMPARE(editor.tabStopDistance(), 4.0 * QFontMetrics(font).horizontalAdvance(QLatin1Char(' ')));
    }

    void syntaxColoursFollowTheTheme()
    {
        Window window;
        Editor *editor = editorWithKeyword(window);
        // #7137a5 is Classic light's keyword colour, the third token value in row 0.
        QCOMPARE(keywordColour(editor), QColor("#7137a5"));

        settings().setValue(QStringLiteral("syntaxColor/light/keyword"), QColor("#010203"));
        editor->applyAppearance(::currentTheme());
        QCOMPARE(keywordColour(editor), QColor("#010203"));

        // An unparseable override draws the keyword with an invalid colour instead of falling back
        // to the table colour.
        settings().setValue(QStringLiteral("syntaxColor/light/keyword"), QStringLiteral("not a colour"));
        editor->applyAppearance(::currentTheme());
        QCOMPARE(keywordColour(editor), QColor());

        // The colours are a snapshot: the spans stay, only the colours change.
        useTheme(QStringLiteral("Nord"), false);
        // Nord is selected even with dark false, because only Classic and Studio honour the flag.
        // #81a1c1 is Nord's keyword colour.
        const QList<TokenSpan> spans = editor->syntax->spans();
        editor->syntax->applyTheme(::currentTheme());
        QCOMPARE(keywordColour(editor), QColor("#81a1c1"));
        QCOMPARE(editor->syntax->spans(), spans);
    }

    // With cleared settings the window starts on Classic light. Dark Editor is unchecked, and the
    // editor shows #ffffff on #202832, the first two colours of row 0.
    void defaultControls()
    {
        Window window;
        QVERIFY(window.darkEditorAction);
        QCOMPARE(window.darkEditorAction->text(), QStringLiteral("Dark Editor"));
        QVERIFY(window.darkEditorAction->isCheckable());
        QVERIFY(!window.darkEditorAction->isChecked());
        QVERIFY(window.darkEditorAction->shortcut().isEmpty());

        QVERIFY(window.themeGroup);
        QCOMPARE(window.themeGroup->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
        QStringList names;
        for (QAction *action : window.themeGroup->actions()) {
            names.append(action->text());
            QVERIFY(action->isCheckable());
        }
        QCOMPARE(names, menuThemeNames);
        QCOMPARE(checkedThemes(window), QStringList{QStringLiteral("Classic")});

        QCOMPARE(baseColour(window.currentEditor()), QColor("#ffffff"));
        QCOMPARE(window.currentEditor()->palette().color(QPalette::Text), QColor("#202832"));
    }

    // The menu layout is found through QObject parents. The dark action sits in View, the Color
    // Theme menu holds exactly the group's actions, and the token entries follow the token colour
    // order. A submenu appears in its parent under its title, so "Syntax Token Colors" is the
    // first entry of Customize Colors.
    void menuEntries()
    {
        Window window;
        auto *viewMenu = qobject_cast<QMenu *>(window.darkEditorAction->parent());
        QVERIFY(viewMenu);
        QCOMPARE(viewMenu->title(), QStringLiteral("&View"));

        auto *colorThemeMenu = qobject_cast<QMenu *>(window.themeGroup->actions().first()->parent());
        QVERIFY(colorThemeMenu);
        QCOMPARE(colorThemeMenu->title(), QStringLiteral("Color Theme"));
        QCOMPARE(colorThemeMenu->actions(), window.themeGroup->actions());

        QAction *keyword = findAction(&window, QStringLiteral("Keyword…"));
        QVERIFY(keyword);
        auto *tokenMenu = qobject_cast<QMenu *>(keyword->parent());
        QVERIFY(tokenMenu);
        QCOMPARE(tokenMenu->title(), QStringLiteral("Syntax Token Colors"));
        QStringList entries;
        for (QAction *action : tokenMenu->actions())
            entries.append(action->text());
        QCOMPARE(entries, (QStringList{"Comment…", "String…", "Keyword…", "Number…", "Markup…", "Function…", "Type…",
                                       "Operator…", "Variable…"}));

        auto *customizeMenu = qobject_cast<QMenu *>(tokenMenu->parent());
        QVERIFY(customizeMenu);
        QCOMPARE(customizeMenu->title(), QStringLiteral("Customize Colors"));
        QStringList customize;
        for (QAction *action : customizeMenu->actions())
            customize.append(action->text());
        QCOMPARE(customize.mid(0, 2), (QStringList{"Syntax Token Colors", "Reset Custom Syntax Colors"}));
    }

    // This gives 28 rows: each of the fourteen names with dark stored false and with dark stored
    // true.
    void choosingEachTheme_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("storedDark");
        for (const QString &name : menuThemeNames) {
            QTest::newRow(qPrintable(name)) << name << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", dark stored"))) << name << true;
        }
    }

    void choosingEachTheme()
    {
        QFETCH(QString, name);
        QFETCH(bool, storedDark);

        // Dark is stored before the window is built so the window starts from it.
        settings().setValue(QStringLiteral("dark"), storedDark);
        Window window;
        themeAction(window, name)->trigger();

        // Choosing a theme stores its name and leaves the stored dark flag untouched. The Dark
        // Editor check follows the theme in force, so Paper with dark stored true leaves the flag
        // true while the check stays off.
        QCOMPARE(settings().value(QStringLiteral("syntaxTheme")).toString(), name);
        QCOMPARE(settings().value(QStringLiteral("dark")).toBool(), storedDark);
        const Theme theme = ::currentTheme();
        QCOMPARE(theme.name, name);
        QCOMPARE(checkedThemes(window), QStringList{name});
        QCOMPARE(window.darkEditorAction->isChecked(), theme.dark);
        QCOMPARE(baseColour(window.currentEditor()), theme.background);
    }

    // Dark Editor sets dark to the opposite of the theme in force. If that theme is Classic or
    // Studio, the stored name stays, so "nord", which resolves to Classic dark, keeps its name
    // with dark false. Otherwise the name becomes Classic: Nord, which is dark, becomes Classic
    // light, and Paper, which is light, becomes Classic dark.
    void darkEditor_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("storedTheme");
        QTest::addColumn<bool>("storedDark");
        QTest::addColumn<QString>("background");

        QTest::newRow("Classic light to dark") << "Classic" << false << "Classic" << true << "#202832";
        QTest::newRow("Classic dark to light") << "Classic" << true << "Classic" << false << "#ffffff";
        QTest::newRow("Studio light to dark") << "Studio" << false << "Studio" << true << "#202832";
        QTest::newRow("Studio dark to light") << "Studio" << true << "Studio" << false << "#ffffff";
        QTest::newRow("Nord to Classic light") << "Nord" << false << "Classic" << false << "#ffffff";
        QTest::newRow("Nord with dark stored") << "Nord" << true << "Classic" << false << "#ffffff";
        QTest::newRow("Paper to Classic dark") << "Paper" << false << "Classic" << true << "#202832";
        QTest::newRow("wrong case to Classic light") << "nord" << true << "nord" << false << "#ffffff";
    }

    void darkEditor()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        QFETCH(QString, storedTheme);
        QFETCH(bool, storedDark);
        QFETCH(QString, background);

        useTheme(theme, dark);
        Window window;
        window.darkEditorAction->trigger();

        QCOMPARE(settings().value(QStringLiteral("syntaxTheme")).toString(), storedTheme);
        QCOMPARE(settings().value(QStringLiteral("dark")).toBool(), storedDark);
        QCOMPARE(window.darkEditorAction->isChecked(), ::currentTheme().dark);
        QCOMPARE(baseColour(window.currentEditor()), QColor(background));
        QCOMPARE(checkedThemes(window), QStringList{::currentTheme().name});
    }

    // "nord" does not match, so Classic dark is in force. Classic is checked and the background is
    // Classic dark's #202832.
    void checkMarksShowTheRecordInForce()
    {
        useTheme(QStringLiteral("nord"), true);
        Window window;
        QCOMPARE(checkedThemes(window), QStringList{QStringLiteral("Classic")});
        QVERIFY(window.darkEditorAction->isChecked());
        QCOMPARE(baseColour(window.currentEditor()), QColor("#202832"));

        themeAction(window, QStringLiteral("Nord"))->trigger();
        // Nord ignores the dark flag, so writing false and refreshing keeps Dark Editor checked
        // and the background on Nord's #2e3440.
        settings().setValue(QStringLiteral("dark"), false);
        window.refreshTheme();
        QVERIFY(window.darkEditorAction->isChecked());
        QCOMPARE(baseColour(window.currentEditor()), QColor("#2e3440"));
    }

    // A choice made in one window reaches every open window and every tab, including a tab added
    // before the change.
    void everyWindowFollows()
    {
        Window first;
        Window second;
        Editor *secondTab = second.newTab();
        themeAction(first, QStringLiteral("Nord"))->trigger();

        for (Window *window : {&first, &second}) {
            QCOMPARE(checkedThemes(*window), QStringList{QStringLiteral("Nord")});
            QVERIFY(window->darkEditorAction->isChecked());
            for (Editor *editor : window->editors())
                QCOMPARE(baseColour(editor), QColor("#2e3440"));
        }
        QCOMPARE(second.editors().size(), 2);
        QVERIFY(second.editors().contains(secondTab));

        // Dark Editor pressed in the second window while Nord is in force switches both windows to
        // Classic light.
        second.darkEditorAction->trigger();
        for (Window *window : {&first, &second}) {
            QCOMPARE(checkedThemes(*window), QStringList{QStringLiteral("Classic")});
            QVERIFY(!window->darkEditorAction->isChecked());
            QCOMPARE(baseColour(window->currentEditor()), QColor("#ffffff"));
        }
    }

    void tokenColourDialog()
    {
        Window window;
        Editor *editor = editorWithKeyword(window);
        DialogAnswers answers;
        // Answers are queued in order: the first dialog gets #123456 and the second gets an
        // invalid colour, which a colour dialog returns when cancelled.
        answers.chooseColor(QColor("#123456")).chooseColor(QColor());
        findAction(&window, QStringLiteral("Keyword…"))->trigger();

        QCOMPARE(answers.colorDialogs().size(), 1);
        const SeenColorDialog seen = answers.colorDialogs().first();
        QCOMPARE(seen.title, QStringLiteral("Syntax Token Color"));
        // The dialog opens on Classic light's table keyword colour when no override is stored.
        QCOMPARE(seen.initial, QColor("#7137a5"));
        QCOMPARE(seen.parent, &window);
        QCOMPARE(settings().value(QStringLiteral("syntaxColor/light/keyword")).value<QColor>(), QColor("#123456"));
        QCOMPARE(keywordColour(editor), QColor("#123456"));

        // The dialog opens on the colour in force; cancelling changes nothing.
        findAction(&window, QStringLiteral("Keyword…"))->trigger();
        QCOMPARE(answers.colorDialogs().size(), 2);
        QCOMPARE(answers.colorDialogs().last().initial, QColor("#123456"));
        QCOMPARE(settings().value(QStringLiteral("syntaxColor/light/keyword")).value<QColor>(), QColor("#123456"));
        // Only the one override key exists, so the cancelled dialog wrote nothing.
        QCOMPARE(settings().allKeys().filter(QStringLiteral("syntaxColor/")).size(), 1);
    }

    // A picked colour is stored under the key of the theme in force. It reaches another theme only
    // when that theme uses the same key. Classic and Studio share "light" or "dark" by the flag.
    // Paper is light but has its own key, and Nord and Midnight each have their own.
    void tokenColourSharing_data()
    {
        QTest::addColumn<QString>("pickTheme");
        QTest::addColumn<bool>("pickDark");
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<QString>("otherTheme");
        QTest::addColumn<bool>("otherDark");
        QTest::addColumn<bool>("shared");

        QTest::newRow("Classic light, Studio light") << "Classic" << false << "syntaxColor/light/keyword" << "Studio" << false << true;
        QTest::newRow("Classic light, Classic dark") << "Classic" << false << "syntaxColor/light/keyword" << "Classic" << true << false;
        QTest::newRow("Classic light, Paper") << "Classic" << false << "syntaxColor/light/keyword" << "Paper" << false << false;
        QTest::newRow("Studio dark, Classic dark") << "Studio" << true << "syntaxColor/dark/keyword" << "Classic" << true << true;
        QTest::newRow("Nord, Classic dark") << "Nord" << true << "syntaxColor/Nord/keyword" << "Classic" << true << false;
        QTest::newRow("Nord, Midnight") << "Nord" << false << "syntaxColor/Nord/keyword" << "Midnight" << false << false;
    }

    void tokenColourSharing()
    {
        QFETCH(QString, pickTheme);
        QFETCH(bool, pickDark);
        QFETCH(QString, storedKey);
        QFETCH(QString, otherTheme);
        QFETCH(bool, otherDark);
        QFETCH(bool, shared);

        useTheme(pickTheme, pickDark);
        Window window;
        Editor *editor = editorWithKeyword(window);
        DialogAnswers answers;
        answers.chooseColor(QColor("#0a0b0c"));
        findAction(&window, QStringLiteral("Keyword…"))->trigger();
        QCOMPARE(settings().allKeys().filter(QStringLiteral("syntaxColor/")), QStringList{storedKey});
        QCOMPARE(keywordColour(editor), QColor("#0a0b0c"));

        useTheme(otherTheme, otherDark);
        // The settings were changed directly, so refreshTheme is called to make the window reapply
        // the theme.
        window.refreshTheme();
        // When the key is not shared, the keyword is drawn in the new theme's own table colour.
        const QColor tableColour = ::currentTheme().colorOf(TokenKind::Keyword);
        QCOMPARE(keywordColour(editor), shared ? QColor("#0a0b0c") : tableColour);
    }

    void resetCustomColours()
    {
        // The overrides sit under three different groups, and "wrap" is an unrelated setting that
        // reset must keep.
        const QStringList keys = {"syntaxColor/light/keyword", "syntaxColor/dark/string", "syntaxColor/Nord/keyword"};
        for (const QString &key : keys)
            settings().setValue(key, QColor("#0a0b0c"));
        settings().setValue(QStringLiteral("wrap"), true);
        Window first;
        Window second;
        Editor *firstEditor = editorWithKeyword(first);
        Editor *secondEditor = editorWithKeyword(second);
        // Confirms the override is in force in the second window, so the later check shows that
        // reset changed it.
        QCOMPARE(keywordColour(secondEditor), QColor("#0a0b0c"));

        findAction(&first, QStringLiteral("Reset Custom Syntax Colors"))->trigger();

        // Reset removes every syntaxColor key in every group, not only the group in force. Both
        // windows then redraw the keyword in Classic light's #7137a5.
        QCOMPARE(settings().allKeys().filter(QStringLiteral("syntaxColor")), QStringList());
        QVERIFY(settings().value(QStringLiteral("wrap")).toBool());
        QCOMPARE(keywordColour(firstEditor), QColor("#7137a5"));
        QCOMPARE(keywordColour(secondEditor), QColor("#7137a5"));
    }
};

TARNWICK_TEST_MAIN(ThemesTest)

#include "tst_themes.moc"
