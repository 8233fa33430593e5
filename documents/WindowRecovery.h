#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class Editor;
class Window;

// The recovery snapshot of one tab's unsaved edits. It is written the
// store's delay after the last edit (each edit starts the wait again), by
// the store's writer, and removed once the edits are saved, undone or let
// go, and when the tab goes. Every tab has one, as a child of its editor.
//
// The text comes from the copy of the document that its highlighter keeps
// up to date with every change (Syntax::mirror()), so that taking it costs
// the GUI thread the same for a document of any length. A file's text
// joins that copy shared, as opening decoded it (loadFileText()).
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

private:
    void restart();

    QPointer<Window> window;
    Editor *editor;
    const int snapshotId;
    QTimer delay;
};

// Gives the editor a file's text as opening decoded it (decodeTextFile():
// LF line breaks, nothing the document would change), which the copy its
// highlighter keeps then shares instead of copying it.
void loadFileText(Editor *editor, const QString &text);

// Removes the snapshots of the window's tabs: as it closes, their edits have
// been saved or let go.
void dropSnapshots(Window *window);

// When earlier runs left unsaved changes behind, shows a bar above the
// window's current tab that offers to recover them or to discard them.
// Until the user answers, they stay this process's, and an unanswered bar
// leaves them for the next start.
void offerRecovery(Window *window);
