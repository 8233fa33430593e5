#include "app/Window.h"

#include "app/ApplicationIcon.h"
#include "app/Commands.h"
#include "app/QuestionBox.h"
#include "app/StatusLabel.h"
#include "documents/WindowDiskChanges.h"
#include "documents/WindowLastTabs.h"
#include "documents/WindowRecovery.h"
#include "editor/Editor.h"
#include "languages/Languages.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

Window::Window()
    : tabs(new DocumentTabs(this))
    , statusLabel(new StatusLabel(this))
    , unfoldButton(new QToolButton(this))
    , fileWatcher(createFileWatcher(this))
{
    setWindowTitle(QStringLiteral("Tarnwick 2.1"));
    useApplicationIcon();
    setCentralWidget(tabs);
    tabs->setTabsClosable(true);
    tabs->setMovable(true);
    statusBar()->addPermanentWidget(statusLabel);
    setAcceptDrops(true);

    connect(tabs, &QTabWidget::tabCloseRequested, this, [this](int index) { closeTab(index); });
    // Keys typed after a tab change go to the text at once; set before the
    // window shows, the focus also lands there when it first opens.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int) {
        if (Editor *editor = currentEditor()) {
            refreshStatus(editor);
            editor->setFocus();
        }
    });

    createMenus();

    resize(1000, 700);
    restoreGeometry(Preferences::geometry());
    newTab();
}

Window::~Window() = default;

namespace {

// How long a word about a document's colours stays in the status bar.
constexpr int noticeMilliseconds = 6000;

} // namespace

Editor *Window::newTab()
{
    if (tabs->count() > 0)
        reuseFirstTab = false;
    auto *editor = new Editor;
    tabs->setCurrentIndex(tabs->addTab(editor, QStringLiteral("Untitled")));
    connect(editor->document(), &QTextDocument::modificationChanged, this, [this, editor] { refreshStatus(editor); });
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this, editor] { refreshStatus(editor); });
    // Selecting all with the cursor already at the end moves no cursor.
    connect(editor, &QPlainTextEdit::selectionChanged, this, [this, editor] { refreshStatus(editor); });
    editor->syntax->notify = [this](const QString &message) { statusBar()->showMessage(message, noticeMilliseconds); };
    new SnapshotKeeper(this, editor);
    refreshStatus(editor);
    return editor;
}

void Window::closeTab(int index)
{
    auto *editor = static_cast<Editor *>(tabs->widget(index));
    if (!editor || !confirmClose(editor))
        return;
    tabs->removeTab(tabs->indexOf(editor));
    unwatchFile(editor->filePath);
    editor->deleteLater();
    if (tabs->count() == 0) {
        reuseFirstTab = false;
        newTab();
    }
    currentEditor()->setFocus();
}

// The tab's title as the user reads it: the file name, or "Untitled", and
// " *" while the document is modified.
static QString tabTitle(const Editor *editor)
{
    QString title = editor->filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(editor->filePath).fileName();
    if (editor->document()->isModified())
        title += QStringLiteral(" *");
    return title;
}

bool Window::confirmClose(Editor *editor)
{
    if (!editor->document()->isModified())
        return true;
    const auto answer = QuestionBox::ask(this, QMessageBox::Warning, QStringLiteral("Unsaved changes"),
                                         QStringLiteral("Save changes to ") + tabTitle(editor) + QLatin1Char('?'),
                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer == QMessageBox::Save)
        return saveEditor(editor, false);
    return false;
}

void Window::closeEvent(QCloseEvent *event)
{
    // The questions below make every tab current in turn.
    Editor *current = currentEditor();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        if (!confirmClose(static_cast<Editor *>(tabs->widget(i)))) {
            event->ignore();
            return;
        }
    }
    Preferences::setGeometry(saveGeometry());
    rememberLastTabs(this, current);
    dropSnapshots(this);
    event->accept();
}

static QString languageName(const Language &language)
{
    const QString name = language.name();
    return name.isEmpty() ? QStringLiteral("Plain text") : name;
}

static QString lineEndingName(const QString &lineEnding)
{
    if (lineEnding == QLatin1String("\r\n"))
        return QStringLiteral("CRLF");
    if (lineEnding == QLatin1String("\r"))
        return QStringLiteral("CR");
    return QStringLiteral("LF");
}

void Window::refreshStatus(Editor *editor)
{
    const int index = tabs->indexOf(editor);
    if (index < 0)
        return;

    // Setting a tab's text, even the same text, lays the tab strip out again
    // and repaints it: not something to do on every keystroke.
    const QString title = literalLabel(tabTitle(editor));
    if (tabs->tabText(index) != title)
        tabs->setTabTitle(index, title);

    if (editor != currentEditor())
        return;
    unfoldButton->setVisible(editor->isReadOnly());
    const QTextCursor cursor = editor->textCursor();
    QStringList fields{QStringLiteral("Line %1").arg(cursor.blockNumber() + 1),
                       QStringLiteral("Column %1").arg(cursor.positionInBlock() + 1),
                       languageName(editor->syntax->language()), lineEndingName(editor->lineEnding)};
    if (cursor.hasSelection())
        fields.append(QStringLiteral("%1 selected").arg(cursor.selectionEnd() - cursor.selectionStart()));
    statusLabel->setFields(fields);
}

Editor *Window::currentEditor() const
{
    return static_cast<Editor *>(tabs->currentWidget());
}

QList<Editor *> Window::editors() const
{
    QList<Editor *> list;
    for (int i = 0; i < tabs->count(); ++i)
        list.append(static_cast<Editor *>(tabs->widget(i)));
    return list;
}

void Window::forEachWindow(const std::function<void(Window *)> &callable)
{
    // The windows are picked out first: a callable may delete other top-level
    // widgets, such as the submenus that rebuilding the language menu replaces.
    QList<Window *> windows;
    const QList<QWidget *> widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *window = qobject_cast<Window *>(widget))
            windows.append(window);
    }
    for (Window *window : std::as_const(windows))
        callable(window);
}
