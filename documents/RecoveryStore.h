#pragma once

#include "documents/RecoverySnapshot.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QLockFile;

// The recovery snapshots of unsaved edits, in a directory of their own
// (recoveryDirectory()), and the thread that writes them.
//
// Each process keeps its snapshots in a folder of that directory named by a
// random id, made when the first snapshot is written, beside a lock file of
// the same name that holds the process id. A folder whose lock is held by a
// running process belongs to that process and is never touched by another;
// a folder whose process is gone holds what an earlier run left, and a
// later process may claim it by taking its lock.
//
// Snapshots are written on the store's own thread, each through a save
// file, so that a kill in the middle of a write leaves the previous
// snapshot whole. Everything that thread touches is shared with it: it may
// outlive the store, and the store never waits long for it.
class RecoveryStore : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDelay{2000};

    // Nothing is made on disk until the first snapshot is written.
    explicit RecoveryStore(const QString &directory);
    // The normal end of the process: close().
    ~RecoveryStore() override;

    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    QString directory() const;

    // How long after its last edit a document's snapshot is written.
    std::chrono::milliseconds delay() const;
    void setDelay(std::chrono::milliseconds delay);

    // A number for one document's snapshot, unique in the process.
    static int newSnapshotId();

    // Asks for the snapshot to be written under the id, replacing a request
    // for the same id that is still waiting. The checksum of the disk bytes
    // is taken by the writer. A problem (the folder cannot be made, a write
    // fails) is handed to `problem` on this object's thread, and only the
    // first problem of the store: the user is told once.
    void write(int id, RecoverySnapshot snapshot, QByteArray diskBytes,
               std::function<void(const QString &problem)> problem = {});
    // Asks for the snapshot under the id to be removed; a write of it still
    // waiting or under way commits nothing.
    void remove(int id);
    // Waits until every request made so far has been carried out; false
    // when that takes longer than the time.
    bool waitForWrites(int milliseconds = 30000);
    // This process's snapshot files as they are on disk now, in id order.
    QStringList snapshotFiles() const;
    // The file that holds, or would hold, the snapshot under the id; empty
    // before this process's folder exists.
    QString snapshotFile(int id) const;

    // The normal end: removes this process's snapshots, its folder and its
    // lock, lets go of what it claimed from earlier runs (which stays for a
    // later start), and waits a short while for a write under way, which
    // then commits nothing. Nothing is written afterwards.
    void close();
    bool isClosed() const;
    // True once closing had to leave a writer behind, stuck in the file
    // system; the process should then end without running the destructors
    // of static objects under its feet.
    static bool writersLeftRunning();

    // Claims the folders of earlier runs whose process is gone, and gives
    // the snapshot files in them: the oldest run's first, each run's in the
    // order its documents were made. They stay this process's until
    // released, discarded or adopted.
    QStringList claimLeftovers();
    // Moves a claimed snapshot file in as this process's snapshot with the
    // id, in place of whatever was asked for the id before; false when it
    // cannot, and the file then stays where it was.
    bool adoptLeftover(const QString &file, int id);
    // Deletes every claimed snapshot, with the folders that held them.
    void discardLeftovers();
    // Lets go of the claimed folders: the emptied ones go, the others stay
    // for a later start.
    void releaseLeftovers();

    // For tests that need a write stopped half way: called on the writer's
    // thread after each piece of a snapshot, with the bytes written so far;
    // the last call comes after the last piece, before the snapshot is
    // committed.
    void setWriteObserver(std::function<void(int id, qint64 written)> observer);

private:
    struct Shared;
    struct Claim;

    std::shared_ptr<Shared> shared;
    std::thread writer;
    std::vector<std::unique_ptr<Claim>> claims;
    std::chrono::milliseconds writeDelay = defaultDelay;
};

// The store in service: the process's, made by its services at start-up;
// null while there is none.
RecoveryStore *recoveryStore();
// Puts a store in service (null withdraws it) and gives the one it
// replaces; the caller keeps it alive while it serves.
RecoveryStore *setRecoveryStore(RecoveryStore *store);
