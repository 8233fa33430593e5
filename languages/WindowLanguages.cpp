/*
 * Builds a window's Syntax menu commands: automatic detection, a Language submenu grouped by
 * initial letter, and importing or removing custom definitions. Every language change goes through
 * setEditorLanguage, which sets the syntax and then refreshes the status. Import reads and
 * validates a file, stores it, rebuilds the menus in every window through reloadLanguages, and
 * then applies the new language to the current editor. reloadLanguages also sets each editor's
 * language again, so an editor whose custom language has gone falls back to detection.
 */
#include "languages/WindowLanguages.h"

#include "app/Commands.h"
#include "app/Window.h"
#include "editor/Editor.h"
#include "languages/Detection.h"
#include "languages/Languages.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMessageBox>

namespace {

void setEditorLanguage(Window *window, Editor *editor, const QString &languageId)
{
    editor->syntax->setLanguage(languageId);
    window->refreshStatus(editor);
}

// Runs detection on the current editor's path and present text, replacing whatever language was
// chosen by hand.
void detectLanguageAutomatically(Window *window)
{
    Editor *editor = window->currentEditor();
    setEditorLanguage(window, editor, detectLanguage(editor->filePath, editor->toPlainText()));
}

// Reads no more than a definition may hold, one byte over so that validation
// sees a file that is too long. As when opening a document, only a regular
// file is read: a pipe or a device is refused before it is opened, since
// opening a pipe waits for a writer and a device may never end.
bool readDefinitionFile(const QString &path, QByteArray *bytes)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return false;
    *bytes = file.read(maximumDefinitionBytes + 1);
    // A read shorter than the limit is fine; only a read error fails.
    return file.error() == QFileDevice::NoError;
}

void importLanguageDefinition(Window *window)
{
    const QString path = QFileDialog::getOpenFileName(window, QStringLiteral("Import JSON Definition"), QString(),
                                                      QStringLiteral("JSON files (*.json)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;

    QByteArray bytes;
    if (!readDefinitionFile(path, &bytes)) {
        QMessageBox::warning(window, QStringLiteral("Tarnwick"), QStringLiteral("Could not read the language definition."));
        return;
    }
    const QJsonObject record = validateDefinition(bytes);
    // validateDefinition signals any broken rule with an empty object.
    if (record.isEmpty()) {
        QMessageBox::warning(window, QStringLiteral("Tarnwick"),
                             QStringLiteral("Invalid definition. See Examples/ExampleLanguage.json for the format."));
        return;
    }

    // Order matters here. The record is stored first, so reloadLanguages rebuilds the menus with
    // it, and then the editor switches to its id, which findLanguage can now resolve.
    storeCustomLanguage(record);
    window->reloadLanguages();
    setEditorLanguage(window, window->currentEditor(), Language(record).id());
}

void removeCustomLanguages(Window *window)
{
    // With nothing stored, no question is asked.
    if (loadCustomLanguages().isEmpty())
        return;
    const auto answer = QMessageBox::question(window, QStringLiteral("Remove Custom Languages"),
                                              QStringLiteral("Remove all imported language definitions?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Editors that used a removed language fall back to detection inside reloadLanguages.
    Preferences::removeCustomLanguages();
    window->reloadLanguages();
}

} // namespace

void addLanguageCommands(Window *window, QMenu *syntaxMenu)
{
    addCommand(window, syntaxMenu, QStringLiteral("Detect Automatically"), {},
               [window] { detectLanguageAutomatically(window); });
    // The submenu is kept on the window so createLanguageMenu can rebuild it; reloadLanguages
    // skips windows that do not have one.
    window->languageMenu = syntaxMenu->addMenu(QStringLiteral("Language"));
    window->createLanguageMenu();
}

void addCustomLanguageCommands(Window *window, QMenu *syntaxMenu)
{
    QMenu *customMenu = syntaxMenu->addMenu(QStringLiteral("Custom Languages"));
    addCommand(window, customMenu, QStringLiteral("Import JSON Definition…"), {},
               [window] { importLanguageDefinition(window); });
    addCommand(window, customMenu, QStringLiteral("Remove All Custom Languages"), {},
               [window] { removeCustomLanguages(window); });
}

void Window::createLanguageMenu()
{
    // The letter submenus are deleted first: clear removes their actions, but the submenus remain
    // children of languageMenu and would pile up with each rebuild.
    qDeleteAll(languageMenu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    languageMenu->clear();
    addCommand(this, languageMenu, QStringLiteral("Plain text"), {}, [this] { setEditorLanguage(this, currentEditor(), {}); });

    // QMap orders entries by name, and insert overwrites, so when two languages share a name the
    // later one in allLanguages keeps the entry. Nameless languages are left out.
    QMap<QString, QString> idsByName;
    const QList<Language> languages = allLanguages();
    for (const Language &language : languages) {
        const QString name = language.name();
        if (!name.isEmpty())
            idsByName.insert(name, language.id());
    }

    QMap<QString, QMenu *> menusByInitial;
    for (auto entry = idsByName.cbegin(); entry != idsByName.cend(); ++entry) {
        // The upper-cased first character picks the submenu, so "lua" and "Lisp" both go under L.
        // Each letter's submenu is created the first time that letter comes up.
        const QString initial = entry.key().front().toUpper();
        QMenu *&initialMenu = menusByInitial[initial];
        if (!initialMenu)
            initialMenu = languageMenu->addMenu(initial);
        const QString id = entry.value();
        // id is captured by value, so each command keeps its own language.
        addCommand(this, initialMenu, entry.key(), {}, [this, id] { setEditorLanguage(this, currentEditor(), id); });
    }
}

void Window::reloadLanguages()
{
    // Covers every window, since the custom languages live in shared settings.
    forEachWindow([](Window *window) {
        if (!window->languageMenu)
            return;
        window->createLanguageMenu();
        for (Editor *editor : window->editors()) {
            // A custom language that is gone gives way to what detection finds.
            QString languageId = editor->syntax->languageId();
            if (languageId.startsWith(QLatin1String(customIdPrefix)) && findLanguage(languageId).isEmpty())
                languageId = detectLanguage(editor->filePath, editor->toPlainText());
            editor->syntax->setLanguage(languageId);
            window->refreshStatus(editor);
        }
    });
}
