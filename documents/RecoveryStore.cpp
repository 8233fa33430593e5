#include "documents/RecoveryStore.h"

#include "documents/StateDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <utility>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include <unistd.h>

namespace {

using std::chrono::milliseconds;

// How long closing waits, in all, for a write under way, which stops at its
// next piece; a writer stuck longer in the file system is left behind.
constexpr milliseconds closingWait{250};

constexpr QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

std::atomic<int> nextSnapshotId{1};
std::atomic<int> writersLeftBehind{0};

RecoveryStore *inService = nullptr;

const QRegularExpression sessionPattern(QStringLiteral("^[0-9a-f]{32}$"));
const QRegularExpression snapshotPattern(QStringLiteral("^([0-9]+)\\.snapshot$"));
// What a save file may leave behind when its process dies before it commits.
const QRegularExpression unfinishedPattern(QStringLiteral("^[0-9]+\\.snapshot\\..+$"));

QString snapshotName(int id)
{
    return QString::number(id) + QStringLiteral(".snapshot");
}

QStringList snapshotsIn(const QString &folder)
{
    std::vector<std::pair<qlonglong, QString>> found;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = snapshotPattern.match(name);
        if (match.hasMatch())
            found.emplace_back(match.captured(1).toLongLong(), folder + QLatin1Char('/') + name);
    }
    std::sort(found.begin(), found.end());
    QStringList files;
    for (const auto &entry : found)
        files.append(entry.second);
    return files;
}

// Removes the folder if it holds nothing but unfinished writes.
void removeIfEmptied(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (unfinishedPattern.match(name).hasMatch())
            QFile::remove(folder + QLatin1Char('/') + name);
    }
    QDir().rmdir(folder);
}

// Takes the lock at the path, or gives null when a running process holds it.
std::unique_ptr<QLockFile> takeLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Held as long as its process runs: stale only once that process is
    // gone, never because of its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    QFile::setPermissions(path, ownerReadWrite);
    return lock;
}

QString cannotKeep(const QString &what, const QString &path)
{
    return QStringLiteral("Unsaved changes cannot be kept for recovery: cannot ") + what + QLatin1Char(' ')
           + QDir::toNativeSeparators(path);
}

} // namespace

struct RecoveryStore::Claim
{
    QString folder;
    std::unique_ptr<QLockFile> lock;
};

// What the store shares with its writer.
struct RecoveryStore::Shared
{
    struct Request
    {
        bool write = false; // or remove
        quint64 generation = 0;
        RecoverySnapshot snapshot;
        QByteArray diskBytes;
        std::function<void(const QString &)> problem;
    };

    Shared(const QString &recoveryDirectory, QObject *problemContext)
        : directory(QDir::cleanPath(recoveryDirectory))
        , owner(problemContext)
    {
    }

    QString sessionFolder() const { return directory + QLatin1Char('/') + sessionId; }
    QString fileOf(int id) const { return sessionFolder() + QLatin1Char('/') + snapshotName(id); }

    void enqueue(int id, Request request);
    void run();
    void carryOut(int id, Request request);
    // The rest are called with the mutex held.
    bool ensureSession(QString *problem);
    bool isNewest(int id, quint64 generation) const { return !closed && generations.at(id) == generation; }
    bool changeOutsideLock(std::unique_lock<std::mutex> &lock, int id, const std::function<bool()> &change);
    void tell(const std::function<void(const QString &)> &problem, const QString &text);

    const QString directory;
    const QString sessionId = QUuid::createUuid().toString(QUuid::Id128);

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<int, Request> waiting;
    std::deque<int> order;
    // The requests made per id so far: a request is carried out, and a write
    // committed, only while no newer request for its id has come.
    std::map<int, quint64> generations;
    bool working = false;
    // The id whose file the writer replaces or removes right now; 0 for none.
    int changing = 0;
    bool closed = false;
    bool finished = false;
    std::unique_ptr<QLockFile> sessionLock;
    QObject *owner; // where problems are told; null once closed
    bool problemTold = false;
    std::function<void(int, qint64)> observer;
};

void RecoveryStore::Shared::enqueue(int id, Request request)
{
    std::lock_guard lock(mutex);
    if (closed)
        return;
    request.generation = ++generations[id];
    if (!waiting.contains(id))
        order.push_back(id);
    waiting[id] = std::move(request);
    changed.notify_all();
}

void RecoveryStore::Shared::run()
{
    std::unique_lock lock(mutex);
    while (!closed) {
        if (order.empty()) {
            changed.wait(lock);
            continue;
        }
        const int id = order.front();
        order.pop_front();
        Request request = std::move(waiting.at(id));
        waiting.erase(id);
        working = true;
        lock.unlock();
        carryOut(id, std::move(request));
        lock.lock();
        working = false;
        changed.notify_all();
    }
    finished = true;
    changed.notify_all();
}

void RecoveryStore::Shared::carryOut(int id, Request request)
{
    std::unique_lock lock(mutex);
    if (!isNewest(id, request.generation))
        return;
    if (!request.write) {
        if (sessionLock) {
            const QString path = fileOf(id);
            changeOutsideLock(lock, id, [&path] { return QFile::remove(path); });
        }
        return;
    }
    QString problem;
    if (!ensureSession(&problem)) {
        tell(request.problem, problem);
        return;
    }
    const QString path = fileOf(id);
    const auto observe = observer;
    lock.unlock();

    if (!request.snapshot.filePath.isEmpty())
        request.snapshot.diskChecksum = diskChecksum(request.diskBytes);
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(ownerReadWrite)
                   && writeSnapshot(&file, request.snapshot, [&](qint64 bytes) {
                          if (observe)
                              observe(id, bytes);
                          std::lock_guard guard(mutex);
                          return isNewest(id, request.generation);
                      });
    // On the disk before the rename that publishes it, and outside the lock,
    // since it may take a while.
    written = written && file.flush() && ::fdatasync(file.handle()) == 0;

    // Once a removal or the close has been asked for, no older write commits.
    lock.lock();
    if (!isNewest(id, request.generation)) {
        file.cancelWriting();
        return;
    }
    if (!written || !changeOutsideLock(lock, id, [&file] { return file.commit(); }))
        tell(request.problem, cannotKeep(QStringLiteral("write to"), directory));
}

// Replacing or removing a large file takes a while (its old blocks are
// freed), so it runs without the lock, which the GUI thread takes to ask for
// a snapshot; closing and adoption wait for it instead, so that nothing they
// remove or move in is undone afterwards.
bool RecoveryStore::Shared::changeOutsideLock(std::unique_lock<std::mutex> &lock, int id,
                                              const std::function<bool()> &change)
{
    changing = id;
    lock.unlock();
    const bool done = change();
    lock.lock();
    changing = 0;
    changed.notify_all();
    return done;
}

// The lock first: a folder without a live lock would look left behind to
// another process.
bool RecoveryStore::Shared::ensureSession(QString *problem)
{
    if (sessionLock)
        return true;
    if (makePrivateDirectory(directory)) {
        sessionLock = takeLock(sessionFolder() + QStringLiteral(".lock"));
        if (sessionLock && QDir().mkdir(sessionFolder(), ownerOnly))
            return true;
        sessionLock.reset();
    }
    *problem = cannotKeep(QStringLiteral("create"), directory);
    return false;
}

void RecoveryStore::Shared::tell(const std::function<void(const QString &)> &problem, const QString &text)
{
    if (problemTold || !problem || !owner)
        return;
    problemTold = true;
    QMetaObject::invokeMethod(owner, [problem, text] { problem(text); }, Qt::QueuedConnection);
}

RecoveryStore::RecoveryStore(const QString &directory)
    : shared(std::make_shared<Shared>(directory, this))
{
    writer = std::thread([state = shared] { state->run(); });
}

RecoveryStore::~RecoveryStore()
{
    close();
}

QString RecoveryStore::directory() const
{
    return shared->directory;
}

std::chrono::milliseconds RecoveryStore::delay() const
{
    return writeDelay;
}

void RecoveryStore::setDelay(std::chrono::milliseconds delay)
{
    writeDelay = delay;
}

int RecoveryStore::newSnapshotId()
{
    return nextSnapshotId++;
}

void RecoveryStore::write(int id, RecoverySnapshot snapshot, QByteArray diskBytes,
                          std::function<void(const QString &)> problem)
{
    shared->enqueue(id, {true, 0, std::move(snapshot), std::move(diskBytes), std::move(problem)});
}

void RecoveryStore::remove(int id)
{
    shared->enqueue(id, {});
}

bool RecoveryStore::waitForWrites(int milliseconds)
{
    std::unique_lock lock(shared->mutex);
    return shared->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] {
        return shared->closed || (shared->order.empty() && !shared->working);
    });
}

QStringList RecoveryStore::snapshotFiles() const
{
    std::unique_lock lock(shared->mutex);
    if (!shared->sessionLock)
        return {};
    const QString folder = shared->sessionFolder();
    lock.unlock();
    return snapshotsIn(folder);
}

QString RecoveryStore::snapshotFile(int id) const
{
    std::lock_guard lock(shared->mutex);
    return shared->sessionLock ? shared->fileOf(id) : QString();
}

void RecoveryStore::close()
{
    std::unique_lock lock(shared->mutex);
    if (shared->closed)
        return;
    shared->closed = true;
    shared->owner = nullptr;
    shared->waiting.clear();
    shared->order.clear();
    shared->changed.notify_all();

    const bool hadSession = bool(shared->sessionLock);
    const QString folder = shared->sessionFolder();
    const auto deadline = std::chrono::steady_clock::now() + closingWait;
    shared->changed.wait_until(lock, deadline, [this] { return shared->changing == 0; });
    if (hadSession) {
        const QStringList files = snapshotsIn(folder);
        for (const QString &file : files)
            QFile::remove(file);
    }
    if (shared->changed.wait_until(lock, deadline, [this] { return shared->finished; })) {
        lock.unlock();
        writer.join();
        lock.lock();
    } else {
        writer.detach();
        ++writersLeftBehind;
    }
    if (hadSession)
        removeIfEmptied(folder);
    shared->sessionLock.reset();
    lock.unlock();
    releaseLeftovers();
}

bool RecoveryStore::isClosed() const
{
    std::lock_guard lock(shared->mutex);
    return shared->closed;
}

bool RecoveryStore::writersLeftRunning()
{
    return writersLeftBehind > 0;
}

QStringList RecoveryStore::claimLeftovers()
{
    if (isClosed())
        return {};
    QStringList files;
    const QFileInfoList folders =
        QDir(directory()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (const QFileInfo &folder : folders) {
        const QString path = folder.absoluteFilePath();
        const bool claimed = std::any_of(claims.begin(), claims.end(),
                                         [&path](const std::unique_ptr<Claim> &claim) { return claim->folder == path; });
        if (claimed || folder.fileName() == shared->sessionId || !sessionPattern.match(folder.fileName()).hasMatch())
            continue;
        std::unique_ptr<QLockFile> lock = takeLock(path + QStringLiteral(".lock"));
        if (!lock)
            continue;
        const QStringList found = snapshotsIn(path);
        if (found.isEmpty()) {
            removeIfEmptied(path);
            continue;
        }
        files += found;
        claims.push_back(std::make_unique<Claim>(Claim{path, std::move(lock)}));
    }
    return files;
}

bool RecoveryStore::adoptLeftover(const QString &file, int id)
{
    std::unique_lock lock(shared->mutex);
    QString problem;
    if (shared->closed || !shared->ensureSession(&problem)
        || !shared->changed.wait_for(lock, closingWait, [this, id] { return shared->changing != id; }))
        return false;
    // Whatever was asked for the id before is older than what moves in.
    ++shared->generations[id];
    if (shared->waiting.erase(id))
        std::erase(shared->order, id);
    return QFile::rename(file, shared->fileOf(id));
}

void RecoveryStore::discardLeftovers()
{
    for (const std::unique_ptr<Claim> &claim : claims) {
        const QStringList files = snapshotsIn(claim->folder);
        for (const QString &file : files)
            QFile::remove(file);
        removeIfEmptied(claim->folder);
    }
    claims.clear();
}

void RecoveryStore::releaseLeftovers()
{
    for (const std::unique_ptr<Claim> &claim : claims) {
        if (snapshotsIn(claim->folder).isEmpty())
            removeIfEmptied(claim->folder);
    }
    claims.clear();
}

void RecoveryStore::setWriteObserver(std::function<void(int id, qint64 written)> observer)
{
    std::lock_guard lock(shared->mutex);
    shared->observer = std::move(observer);
}

RecoveryStore *recoveryStore()
{
    return inService;
}

RecoveryStore *setRecoveryStore(RecoveryStore *store)
{
    return std::exchange(inService, store);
}
