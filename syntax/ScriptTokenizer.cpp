#include "syntax/ScriptTokenizer.h"

#include <QJSEngine>
#include <QPointer>
#include <QtDebug>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// After a text this long the engine's garbage is collected at once, so that
// the memory its tokens took goes back before the next text comes.
constexpr qsizetype collectingFromTextLength = 100000;

QList<TokenSpan> spansOf(const QJSValue &result)
{
    QList<TokenSpan> spans;
    const int count = result.property(QStringLiteral("length")).toInt();
    spans.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QJSValue span = result.property(quint32(i));
        spans.append({span.property(0).toInt(), span.property(1).toInt(), tokenKindNamed(span.property(2).toString())});
    }
    return spans;
}

} // namespace

class ScriptTokenizer::Worker
{
public:
    // One piece of work for the engine's thread: a request whose answer is
    // delivered later, a request someone waits for, or work with the engine.
    struct Job
    {
        QObject *receiver = nullptr;
        Request request;
        std::function<void(const Result &)> deliver;
        std::shared_ptr<std::promise<Result>> waiting;
        std::function<void(QJSEngine &)> work;
        std::shared_ptr<std::promise<void>> workDone;
    };

    Worker(ScriptTokenizer *answerer, const QString &highlightingScript, std::chrono::milliseconds callBudget)
        : owner(answerer)
        , script(highlightingScript)
        , budget(callBudget)
    {
        thread = std::thread([this] { run(); });
        watchdog = std::thread([this] { watch(); });
    }

    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            if (engine)
                engine->setInterrupted(true);
        }
        changed.notify_all();
        thread.join();
        watchdog.join();
    }

    void enqueue(Job job, bool first)
    {
        {
            std::lock_guard lock(mutex);
            if (first)
                jobs.push_front(std::move(job));
            else
                jobs.push_back(std::move(job));
        }
        changed.notify_all();
    }

    // Puts the receiver's request in place of one it still has waiting.
    void replace(Job job)
    {
        {
            std::lock_guard lock(mutex);
            for (Job &waiting : jobs) {
                if (waiting.receiver == job.receiver) {
                    waiting = std::move(job);
                    return;
                }
            }
            jobs.push_back(std::move(job));
        }
        changed.notify_all();
    }

    void forget(QObject *receiver)
    {
        std::lock_guard lock(mutex);
        std::erase_if(jobs, [receiver](const Job &job) { return job.receiver == receiver; });
    }

    void waitUntilReady()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return ready; });
    }

    ScriptTokenizer *owner;
    const QString script;
    const std::chrono::milliseconds budget;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    bool stopping = false;
    bool ready = false;
    QString evaluationError;
    std::chrono::milliseconds evaluationTime{0};
    QJSEngine *engine = nullptr;

    // The call in progress, for the watchdog.
    bool calling = false;
    quint64 call = 0;
    quint64 interruptedCall = 0;
    Clock::time_point deadline;

private:
    void run()
    {
        auto scriptEngine = std::make_unique<QJSEngine>();
        QJSValue global = scriptEngine->globalObject();
        global.setProperty(QStringLiteral("globalThis"), global);
        {
            std::lock_guard lock(mutex);
            engine = scriptEngine.get();
        }

        evaluate();
        while (std::optional<Job> job = next())
            perform(*job);

        std::deque<Job> left;
        {
            std::lock_guard lock(mutex);
            engine = nullptr;
            left.swap(jobs);
        }
        scriptEngine.reset();
        // Nobody is left to take a delivered answer; those who wait are told.
        for (Job &job : left) {
            if (job.waiting)
                job.waiting->set_value(Result{Result::Outcome::Stopped, {}, {}});
            else if (job.workDone)
                job.workDone->set_value();
        }
    }

    void evaluate()
    {
        const Clock::time_point started = Clock::now();
        const QJSValue result = engine->evaluate(script, QString(), 1);
        std::lock_guard lock(mutex);
        evaluationTime = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        if (result.isError() && !stopping) {
            evaluationError = result.toString();
            qWarning().noquote() << "Prism initialization:" << evaluationError;
        }
        engine->setInterrupted(false);
        ready = true;
        changed.notify_all();
    }

    std::optional<Job> next()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (stopping)
            return std::nullopt;
        Job job = std::move(jobs.front());
        jobs.pop_front();
        return job;
    }

    void perform(Job &job)
    {
        if (job.work) {
            job.work(*engine);
            job.workDone->set_value();
            return;
        }
        finish(job, tokenize(job.request, bool(job.waiting)));
    }

    void finish(Job &job, const Result &result)
    {
        if (job.waiting)
            job.waiting->set_value(result);
        else
            QMetaObject::invokeMethod(owner, [deliver = std::move(job.deliver), result] { deliver(result); },
                                      Qt::QueuedConnection);
    }

    Result tokenize(const Request &request, bool describe)
    {
        {
            std::lock_guard lock(mutex);
            calling = true;
            ++call;
            deadline = Clock::now() + budget;
        }
        changed.notify_all();

        const QJSValue aeTokens = engine->globalObject().property(QStringLiteral("aeTokens"));
        const QJSValue output = aeTokens.call({request.languageId, request.grammar, request.text});

        bool interrupted = false;
        bool stopped = false;
        {
            std::lock_guard lock(mutex);
            calling = false;
            interrupted = interruptedCall == call;
            stopped = stopping;
            if (!stopping)
                engine->setInterrupted(false);
        }
        changed.notify_all();

        Result result;
        if (stopped)
            result.outcome = Result::Outcome::Stopped;
        else if (interrupted)
            result.outcome = Result::Outcome::TimedOut;
        else if (output.isArray())
            result.outcome = Result::Outcome::Spans;
        if (result.outcome == Result::Outcome::Spans)
            result.spans = spansOf(output);
        if (describe || result.outcome == Result::Outcome::Failed)
            result.description = output.toString();
        if (request.text.size() >= collectingFromTextLength)
            engine->collectGarbage();
        return result;
    }

    // Interrupts a call that outlives its budget.
    void watch()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!calling || interruptedCall == call) {
                changed.wait(lock);
                continue;
            }
            const quint64 watched = call;
            const bool ended = changed.wait_until(lock, deadline, [this, watched] {
                return stopping || !calling || call != watched;
            });
            if (!ended) {
                interruptedCall = watched;
                engine->setInterrupted(true);
            }
        }
    }

    std::thread thread;
    std::thread watchdog;
};

ScriptTokenizer::ScriptTokenizer(const QString &script, std::chrono::milliseconds budget)
    : worker(std::make_unique<Worker>(this, script, budget))
{
}

ScriptTokenizer::~ScriptTokenizer()
{
    worker.reset();
}

void ScriptTokenizer::request(QObject *receiver, Request request, std::function<void(const Result &)> answer)
{
    Worker::Job job;
    job.receiver = receiver;
    job.request = std::move(request);
    job.deliver = [guard = QPointer<QObject>(receiver), answer = std::move(answer)](const Result &result) {
        if (guard)
            answer(result);
    };
    worker->replace(std::move(job));
}

void ScriptTokenizer::forget(QObject *receiver)
{
    worker->forget(receiver);
}

ScriptTokenizer::Result ScriptTokenizer::tokenizeNow(const Request &request)
{
    Worker::Job job;
    job.request = request;
    job.waiting = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = job.waiting->get_future();
    worker->enqueue(std::move(job), true);
    return answer.get();
}

QString ScriptTokenizer::evaluationError()
{
    worker->waitUntilReady();
    std::lock_guard lock(worker->mutex);
    return worker->evaluationError;
}

void ScriptTokenizer::withEngine(const std::function<void(QJSEngine &)> &work)
{
    Worker::Job job;
    job.work = work;
    job.workDone = std::make_shared<std::promise<void>>();
    std::future<void> done = job.workDone->get_future();
    worker->enqueue(std::move(job), true);
    done.get();
}

bool ScriptTokenizer::isReady() const
{
    std::lock_guard lock(worker->mutex);
    return worker->ready;
}

std::chrono::milliseconds ScriptTokenizer::budget() const
{
    return worker->budget;
}

std::chrono::milliseconds ScriptTokenizer::evaluationTime() const
{
    std::lock_guard lock(worker->mutex);
    return worker->evaluationTime;
}
