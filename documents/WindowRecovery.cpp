#include "documents/WindowRecovery.h"

#include "app/Window.h"
#include "documents/EditorSnapshot.h"
#include "documents/RecoveryStore.h"
#include "documents/WindowDocuments.h"
#include "editor/Editor.h"
#include "editor/MessageBar.h"
#include "syntax/DocumentMirror.h"
#include "syntax/Syntax.h"

#include <QDir>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>

SnapshotKeeper::SnapshotKeeper(Window *owner, Editor *tab)
    : QObject(tab)
    , window(owner)
    , editor(tab)
    , snapshotId(RecoveryStore::newSnapshotId())
{
    delay.setSingleShot(true);
    connect(&delay, &QTimer::timeout, this, [this] { writeNow(); });
    QTextDocument *document = editor->document();
    connect(document, &QTextDocument::contentsChanged, this, [this] {
        if (editor->document()->isModified())
            restart();
    });
    connect(document, &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (modified)
            restart();
        else
            drop();
    });
}

// The editor goes, and its edits with it: closed with Discard, or the
// program ends normally.
SnapshotKeeper::~SnapshotKeeper()
{
    if (RecoveryStore *store = recoveryStore())
        store->remove(snapshotId);
}

SnapshotKeeper *SnapshotKeeper::of(const Editor *editor)
{
    return editor->findChild<SnapshotKeeper *>(QString(), Qt::FindDirectChildrenOnly);
}

void SnapshotKeeper::restart()
{
    if (RecoveryStore *store = recoveryStore())
        delay.start(store->delay());
}

void SnapshotKeeper::writeNow()
{
    delay.stop();
    RecoveryStore *store = recoveryStore();
    if (!store || !editor->document()->isModified())
        return;
    const auto tell = [window = window](const QString &problem) {
        if (window)
            window->statusBar()->showMessage(problem);
    };
    store->write(snapshotId, snapshotOf(editor, editor->syntax->mirror()->text()), editor->diskBytes, tell);
}

void SnapshotKeeper::drop()
{
    delay.stop();
    if (RecoveryStore *store = recoveryStore())
        store->remove(snapshotId);
}

void loadFileText(Editor *editor, const QString &text)
{
    editor->syntax->mirror()->load(text, [editor, &text] { editor->setPlainText(text); });
}

void dropSnapshots(Window *window)
{
    for (Editor *editor : window->editors()) {
        if (SnapshotKeeper *keeper = SnapshotKeeper::of(editor))
            keeper->drop();
    }
}

namespace {

// The tab a recovered document goes to: the tab that shows its file, when
// that has no edits of its own; otherwise a tab as for any document. A file
// that a tab shows with edits of its own comes back untitled, since no two
// tabs of a window show one file.
Editor *tabForSnapshot(Window *window, RecoverySnapshot *snapshot)
{
    if (!snapshot->filePath.isEmpty()) {
        for (Editor *editor : window->editors()) {
            if (editor->filePath != snapshot->filePath)
                continue;
            if (!editor->document()->isModified())
                return editor;
            snapshot->filePath.clear();
            snapshot->diskChecksum.clear();
            break;
        }
    }
    return tabForDocument(window);
}

void showRecovered(Window *window, Editor *editor, const RecoverySnapshot &snapshot)
{
    restoreSnapshot(editor, snapshot);
    editor->updateExtraSelections();
    window->refreshStatus(editor);
    if (!editor->filePath.isEmpty()) {
        window->watchFile(editor);
        // The file changed since: its bar says so.
        if (editor->diskBytesUnknown)
            window->checkFileOnDisk(editor->filePath);
    }
}

// Opens every snapshot that can be read as a tab with unsaved edits; the
// tab's own snapshot takes over the file, so nothing is ever only in
// memory. The others are named to the user and kept.
void recover(Window *window, const QStringList &files)
{
    RecoveryStore *store = recoveryStore();
    QStringList unreadable;
    Editor *first = nullptr;
    for (const QString &file : files) {
        RecoverySnapshot snapshot;
        if (!readSnapshot(file, &snapshot)) {
            unreadable.append(QDir::toNativeSeparators(file));
            continue;
        }
        Editor *editor = tabForSnapshot(window, &snapshot);
        showRecovered(window, editor, snapshot);
        if (store)
            store->adoptLeftover(file, SnapshotKeeper::of(editor)->id());
        if (!first)
            first = editor;
    }
    if (store)
        store->releaseLeftovers();
    if (first) {
        window->tabs->setCurrentWidget(first);
        first->setFocus();
    }
    if (!unreadable.isEmpty()) {
        QMessageBox::warning(window, QStringLiteral("Tarnwick"),
                             QStringLiteral("Could not read these recovery snapshots; they are kept for the next "
                                            "start:\n")
                                 + unreadable.join(QLatin1Char('\n')));
    }
}

} // namespace

void offerRecovery(Window *window)
{
    RecoveryStore *store = recoveryStore();
    if (!store)
        return;
    const QStringList files = store->claimLeftovers();
    if (files.isEmpty())
        return;
    // The buttons go with the bar, and the bar with this editor.
    Editor *editor = window->currentEditor();
    auto *bar = new MessageBar(QStringLiteral("Unsaved changes from an earlier run of Tarnwick can be recovered."));
    bar->addButton(QStringLiteral("Recover"), [window, editor, files] {
        editor->setTopBar(nullptr);
        recover(window, files);
    });
    bar->addButton(QStringLiteral("Discard"), [editor] {
        if (RecoveryStore *claimer = recoveryStore())
            claimer->discardLeftovers();
        editor->setTopBar(nullptr);
        editor->setFocus();
    });
    editor->setTopBar(bar);
}
