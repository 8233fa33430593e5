/*
 * Runs the self-test. One check has the syntax bridge tokenize a small C++ sample. An ordered run
 * of file, tab, theme, About box, symbol, folding and custom-language checks then drives a live
 * window, and the first failure reports a line and ends the run. The file checks share one fixture
 * in a temporary directory and one editor, so each step starts from the state the previous one
 * left.
 */
#include "app/SelfTest.h"

#include "app/AboutBox.h"
#include "app/Window.h"
#include "editor/Editor.h"
#include "editor/Folding.h"
#include "languages/Detection.h"
#include "languages/Languages.h"
#include "search/SymbolIndex.h"
#include "settings/Preferences.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/Syntax.h"
#include "syntax/Themes.h"

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>

namespace {

// The fixture must open with a BOM and CRLF line ends. savedFixtureBytes is what saving must write
// after one comment line is appended, with both kept.
const QByteArray fixtureBytes = QByteArrayLiteral("\xEF\xBB\xBFint main() {\r\n    return 0;\r\n}\r\n");
const QByteArray savedFixtureBytes = fixtureBytes + QByteArrayLiteral("// saved\r\n");
const QByteArray sampleDefinition =
    QByteArrayLiteral(R"({"name":"Example DSL","extensions":["exampledsl"],"keywords":["task"],"lineComment":"#"})");
// The id that detection must give for the sample definition.
const QString sampleLanguageId = QStringLiteral("custom:example dsl");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFixture(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(fixtureBytes) == fixtureBytes.size();
}

QString storedTheme()
{
    return Preferences::syntaxTheme();
}

bool aboutBoxCarriesCredits()
{
    QMessageBox box;
    fillAboutBox(box);
    return box.text().contains(QStringLiteral("Developed by Ostravel"))
           && box.text().contains(QString::fromLatin1(makerWebsite)) && !box.iconPixmap().isNull();
}

bool secondLineVisible(Editor *editor)
{
    return editor->document()->findBlockByNumber(1).isVisible();
}

// Runs the checks in order and stops at the first that fails.
class CheckRun
{
public:
    explicit CheckRun(std::FILE *stream) : report(stream) {}

    // Reports only failures and passes the result on, so a caller can write if (!run.check(...))
    // return false.
    bool check(bool passed, const char *label)
    {
        if (!passed)
            std::fprintf(report, "File and tab test failed: %s\n", label);
        return passed;
    }

private:
    std::FILE *report;
};

} // namespace

bool runSyntaxCheck(ScriptTokenizer *tokenizer, const QJsonArray &catalogue, std::FILE *report)
{
    QString evaluationError;
    ScriptTokenizer::Result result;
    // This description is what the report shows when no tokenizer is given, since no evaluation
    // error is then set.
    result.description = QStringLiteral("undefined");
    if (tokenizer) {
        evaluationError = tokenizer->evaluationError();
        result = tokenizer->tokenizeNow(
            {QStringLiteral("cpp"), QStringLiteral("cpp"), QStringLiteral("int main() { return 0; }")});
    }
    // All must hold: the script evaluated without error, the catalogue has at least 144 entries,
    // and the sample yields a non-empty list of spans.
    const bool passed = evaluationError.isEmpty() && catalogue.size() >= 144
                        && result.outcome == ScriptTokenizer::Result::Outcome::Spans && !result.spans.isEmpty();
    if (!passed) {
        const QString detail = !evaluationError.isEmpty() ? evaluationError : result.description;
        std::fprintf(report, "Syntax test failed (%lld languages): %s\n", static_cast<long long>(catalogue.size()),
                     detail.toLocal8Bit().constData());
    }
    return passed;
}

bool runFileAndTabChecks(Window *window, std::FILE *report)
{
    CheckRun run(report);
    QTemporaryDir fixtureDirectory;

    // The window's first editor must already show its active-row highlight as an extra selection.
    if (!run.check(fixtureDirectory.isValid() && !window->currentEditor()->extraSelections().isEmpty(),
                   "temporary directory or initial active row"))
        return false;

    // The non-ASCII name makes opening and saving carry such characters through the path.
    const QString fixturePath = QDir(fixtureDirectory.path()).filePath(QStringLiteral("test-é-文.cpp"));
    if (!run.check(writeFixture(fixturePath), "could not create fixture"))
        return false;

    window->openFile(fixturePath);
    Editor *editor = window->currentEditor();
    if (!run.check(editor->filePath == fixturePath && editor->hasBom && editor->lineEnding == QLatin1String("\r\n")
                       && editor->syntax->languageId() == QLatin1String("cpp") && !editor->extraSelections().isEmpty(),
                   "open, BOM, CRLF, language, or active row"))
        return false;

    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    // The inserted text ends in "\n", yet the saved bytes must end in CRLF, so saving has to use
    // the line ending found at open.
    end.insertText(QStringLiteral("// saved\n"));
    const bool saved = window->saveEditor(editor, false);
    if (!run.check(saved && fileBytes(fixturePath) == savedFixtureBytes && !editor->document()->isModified(),
                   "save bytes or modified state"))
        return false;

    // Opening the same path again must select its tab rather than add one.
    window->openFile(fixturePath);
    if (!run.check(window->tabs->count() == 1 && window->currentEditor() == editor, "existing tab reuse"))
        return false;

    if (!run.check(window->themeGroup && window->themeGroup->actions().size() == 14, "Mac theme list"))
        return false;

    // Triggering the entry must store the preset and restyle the editor, whose base colour is then
    // compared.
    for (QAction *action : window->themeGroup->actions()) {
        if (action->text() == QLatin1String("Nord"))
            action->trigger();
    }
    if (!run.check(storedTheme() == QLatin1String("Nord")
                       && editor->palette().color(QPalette::Base) == QColor(QStringLiteral("#2e3440")),
                   "Nord preset application"))
        return false;

    // Triggering the dark-editor action after that preset must leave Classic stored and a light
    // theme in effect.
    window->darkEditorAction->trigger();
    if (!run.check(storedTheme() == QLatin1String("Classic") && !currentTheme().dark, "Classic light fallback"))
        return false;

    if (!run.check(aboutBoxCarriesCredits(), "About credits or icon"))
        return false;

    const QList<SymbolEntry> symbols = collectSymbols(editor->toPlainText(), QStringLiteral("cpp"));
    if (!run.check(!symbols.isEmpty() && symbols.first().name == QLatin1String("main"), "C++ symbol detection"))
        return false;

    const QString textBeforeFolding = editor->toPlainText();
    editor->syntax->retokenizeNow();
    const int hiddenLines = foldBlocks(editor, true);
    // Folding the sample must hide two lines and make the editor read-only while leaving its text
    // unchanged. Saving while folded must write the same bytes as before.
    const bool folded = hiddenLines == 2 && editor->isReadOnly() && !secondLineVisible(editor)
                        && editor->toPlainText() == textBeforeFolding;
    const bool savedFolded = folded && window->saveEditor(editor, false);
    if (!run.check(savedFolded && fileBytes(fixturePath) == savedFixtureBytes, "non-destructive fold and save"))
        return false;

    unfoldAll(editor);
    if (!run.check(!editor->isReadOnly() && secondLineVisible(editor), "unfolding"))
        return false;

    const QJsonObject record = validateDefinition(sampleDefinition);
    if (!run.check(!record.isEmpty(), "custom definition validation"))
        return false;

    // Stores the validated record as the only custom language, as an indented JSON array, before
    // detection is asked about a file with its extension.
    Preferences::setCustomLanguages(QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Indented));
    if (!run.check(detectLanguage(QStringLiteral("sample.exampledsl"), QStringLiteral("task")) == sampleLanguageId,
                   "custom language detection"))
        return false;

    Editor *custom = window->newTab();
    custom->setPlainText(QStringLiteral("task\n# comment"));
    custom->syntax->setLanguage(sampleLanguageId);
    custom->syntax->retokenizeNow();
    // Offset 6 is inside "# comment": "task\n" takes offsets 0 to 4, so 5 is "#" and 6 the space
    // after it.
    if (!run.check(custom->syntax->isInCommentOrString(6), "custom comment highlighting"))
        return false;

    // The last step passes only when the new tab made a second tab and became the current one.
    return window->tabs->count() == 2 && window->currentEditor() != editor;
}
