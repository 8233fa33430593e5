#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class DocumentMirror;
class Editor;
class Window;

// The recovery snapshot of one tab's unsaved edits. It is written the
// store's delay after the last edit (each edit starts the wait again), by
// the store's writer, and removed once the edits are saved, undone or let
// go, and when the tab goes. Every tab has one, as a child of its editor.
//
// The text comes from a copy of the document that follows every change
// (DocumentMirror), so that taking it costs the GUI thread the same for a
// document of any length. A tab made while a store is in service has it
// from the start, when the document is still empty, and a file's text
// joins it shared, as opening decoded it (loadFileText()); a tab made
// without a store starts one, reading its document once, for its first
// snapshot.
class SnapshotKeeper : public QObject
{
    Q_OBJECT

public:
    SnapshotKeeper(Window *window, Editor *editor);
    ~SnapshotKeeper() override;

    static SnapshotKeeper *of(const Editor *editor);

    int id() const { return snapshotId; }
    bool isWaiting() const { return delay.isActive(); }
    // How long until the snapshot is written; -1 when nothing waits.
    int millisecondsLeft() const { return delay.remainingTime(); }
    // Takes the text and hands the snapshot to the writer now, when the tab
    // has unsaved edits.
    void writeNow();
    // Removes the snapshot; the next edit writes one again.
    void drop();

    // Gives the editor a whole new text; see loadFileText().
    void loadText(const QString &text);

private:
    void restart();
    DocumentMirror *mirror();

    QPointer<Window> window;
    Editor *editor;
    const int snapshotId;
    QTimer delay;
    DocumentMirror *followed = nullptr;
};

// Gives the editor a file's text as opening decoded it (decodeTextFile():
// LF line breaks, nothing the document would change), which the tab's copy
// for snapshots then shares instead of copying it.
void loadFileText(Editor *editor, const QString &text);

// Removes the snapshots of the window's tabs: as it closes, their edits have
// been saved or let go.
void dropSnapshots(Window *window);

// When earlier runs left unsaved changes behind, shows a bar above the
// window's current tab that offers to recover them or to discard them.
// Until the user answers, they stay this process's, and an unanswered bar
// leaves them for the next start.
void offerRecovery(Window *window);
