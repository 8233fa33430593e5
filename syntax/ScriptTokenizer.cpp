#include "syntax/ScriptTokenizer.h"

#include <QJSEngine>
#include <QPointer>
#include <QtDebug>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// This engine compiles a function to machine code only after a few calls,
// and a call already running never switches, so the first long text would be
// tokenised by the slower interpreter. A few calls on a short text first,
// with a long stretch no token takes, have the tokenizer compiled before.
constexpr int warmUpCalls = 4;
constexpr milliseconds warmUpBudget{500};
const QString warmUpText = QStringLiteral(
    "int main() { return \"text\" /* note */; } // line\n"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa if (x) y = 0x1f;\n");

// An interrupted engine stops at its next step of script, but a single
// regular-expression search is one step, and some take minutes on a long
// line. A call still running this long after its interruption has its
// thread given up: a fresh engine takes over the requests.
constexpr milliseconds stuckAfter{1000};
// How long stopping waits for a thread that was given up.
constexpr milliseconds finishingWait{300};

std::atomic<int> threadsLeftBehind{0};

ScriptTokenizer *inService = nullptr;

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

// The requests, the engine thread serving them, and the watchdog that keeps
// each call within its budget.
class ScriptTokenizer::Worker
{
public:
    // One piece of work: a request whose answer is delivered later, a
    // request someone waits for, or work with the engine. Whoever finishes
    // it first answers it: the engine's thread, or the watchdog when that
    // thread is given up.
    struct Job
    {
        QObject *receiver = nullptr;
        Request request;
        std::function<void(const Result &)> deliver;
        std::shared_ptr<std::promise<Result>> waiting;
        std::function<void(QJSEngine &)> work;
        std::shared_ptr<std::promise<void>> workDone;
        std::atomic<bool> answered{false};
    };
    using JobPointer = std::shared_ptr<Job>;

    // One engine with the highlighting script, on a thread of its own.
    struct Engine
    {
        std::thread thread;
        QJSEngine *engine = nullptr;
        bool ready = false;
        bool givenUp = false;
        bool finished = false;
        // The call in progress, for the watchdog.
        JobPointer job;
        bool calling = false;
        quint64 call = 0;
        quint64 interruptedCall = 0;
        Clock::time_point deadline;
    };

    Worker(ScriptTokenizer *answerer, const QString &highlightingScript, milliseconds callBudget)
        : owner(answerer)
        , script(highlightingScript)
        , budget(callBudget)
    {
        std::lock_guard lock(mutex);
        startEngine();
        watchdog = std::thread([this] { watch(); });
    }

    ~Worker()
    {
        std::unique_lock lock(mutex);
        stopping = true;
        for (Engine &engine : engines) {
            if (engine.engine)
                engine.engine->setInterrupted(true);
        }
        changed.notify_all();
        lock.unlock();
        watchdog.join();

        lock.lock();
        for (Engine &engine : engines) {
            if (!engine.givenUp) {
                lock.unlock();
                engine.thread.join();
                lock.lock();
            } else if (changed.wait_for(lock, finishingWait, [&engine] { return engine.finished; })) {
                engine.thread.join();
            } else {
                // Still inside one search; it ends the process with it.
                engine.thread.detach();
                ++threadsLeftBehind;
            }
        }
        for (const JobPointer &job : std::exchange(jobs, {}))
            finish(job, Result{Result::Outcome::Stopped, {}, {}});
    }

    void enqueue(JobPointer job, bool first)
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
    void replace(JobPointer job)
    {
        {
            std::lock_guard lock(mutex);
            for (JobPointer &waiting : jobs) {
                if (waiting->receiver == job->receiver) {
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
        std::erase_if(jobs, [receiver](const JobPointer &job) { return job->receiver == receiver; });
    }

    void waitUntilReady()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopping || current().ready; });
    }

    bool isReady() const
    {
        std::lock_guard lock(mutex);
        return engines.back().ready;
    }

    // Answers the job, unless it has been answered already.
    void finish(const JobPointer &job, const Result &result)
    {
        if (job->answered.exchange(true))
            return;
        if (job->waiting) {
            job->waiting->set_value(result);
        } else if (job->workDone) {
            job->workDone->set_value();
        } else if (job->deliver && result.outcome != Result::Outcome::Stopped) {
            QMetaObject::invokeMethod(owner, [deliver = job->deliver, result] { deliver(result); },
                                      Qt::QueuedConnection);
        }
    }

    ScriptTokenizer *owner;
    const QString script;
    const milliseconds budget;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<JobPointer> jobs;
    bool stopping = false;
    QString evaluationError;
    milliseconds evaluationTime{0};
    // Every engine made, the one in service last; the others were given up.
    std::list<Engine> engines;

private:
    Engine &current() { return engines.back(); }

    // Called with the mutex held.
    void startEngine()
    {
        engines.emplace_back();
        Engine *engine = &engines.back();
        engine->thread = std::thread([this, engine] { run(*engine); });
    }

    void run(Engine &self)
    {
        auto scriptEngine = std::make_unique<QJSEngine>();
        QJSValue global = scriptEngine->globalObject();
        global.setProperty(QStringLiteral("globalThis"), global);
        {
            std::lock_guard lock(mutex);
            self.engine = scriptEngine.get();
            if (stopping)
                self.engine->setInterrupted(true);
        }

        evaluate(self);
        while (JobPointer job = next(self))
            perform(self, job);

        {
            std::lock_guard lock(mutex);
            self.engine = nullptr;
        }
        scriptEngine.reset();
        std::lock_guard lock(mutex);
        self.finished = true;
        changed.notify_all();
    }

    void evaluate(Engine &self)
    {
        const Clock::time_point started = Clock::now();
        const QJSValue result = self.engine->evaluate(script, QString(), 1);
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
        const bool failed = result.isError();
        if (!failed)
            warmUp(self);

        std::lock_guard lock(mutex);
        // An engine made to take over from a stuck one reports nothing anew.
        if (&self == &engines.front()) {
            evaluationTime = took;
            if (failed && !stopping) {
                evaluationError = result.toString();
                qWarning().noquote() << "Prism initialization:" << evaluationError;
            }
        }
        if (!stopping)
            self.engine->setInterrupted(false);
        self.ready = true;
        changed.notify_all();
    }

    void warmUp(Engine &self)
    {
        const Request request{QStringLiteral("cpp"), QStringLiteral("cpp"), warmUpText};
        for (int i = 0; i < warmUpCalls; ++i) {
            if (tokenize(self, nullptr, request, false, std::min(budget, warmUpBudget)).outcome
                != Result::Outcome::Spans)
                break;
        }
    }

    JobPointer next(Engine &self)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this, &self] { return stopping || self.givenUp || !jobs.empty(); });
        if (stopping || self.givenUp)
            return nullptr;
        JobPointer job = std::move(jobs.front());
        jobs.pop_front();
        return job;
    }

    void perform(Engine &self, const JobPointer &job)
    {
        if (job->work) {
            job->work(*self.engine);
            finish(job, {});
            return;
        }
        finish(job, tokenize(self, job, job->request, bool(job->waiting), budget));
    }

    Result tokenize(Engine &self, const JobPointer &job, const Request &request, bool describe,
                    milliseconds callBudget)
    {
        {
            std::lock_guard lock(mutex);
            self.job = job;
            self.calling = true;
            ++self.call;
            self.deadline = Clock::now() + callBudget;
        }
        changed.notify_all();

        const QJSValue aeTokens = self.engine->globalObject().property(QStringLiteral("aeTokens"));
        const QJSValue output = aeTokens.call({request.languageId, request.grammar, request.text});

        bool interrupted = false;
        bool stopped = false;
        {
            std::lock_guard lock(mutex);
            self.job.reset();
            self.calling = false;
            interrupted = self.interruptedCall == self.call;
            stopped = stopping || self.givenUp;
            if (!stopped)
                self.engine->setInterrupted(false);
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
        return result;
    }

    // Interrupts a call that outlives its budget, and gives up the engine
    // of a call that goes on regardless.
    void watch()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            Engine &engine = current();
            if (!engine.calling || engine.interruptedCall == engine.call) {
                changed.wait(lock);
                continue;
            }
            const quint64 watched = engine.call;
            const auto callEnded = [this, &engine, watched] {
                return stopping || !engine.calling || engine.call != watched;
            };
            if (changed.wait_until(lock, engine.deadline, callEnded))
                continue;
            engine.interruptedCall = watched;
            engine.engine->setInterrupted(true);
            if (changed.wait_until(lock, engine.deadline + stuckAfter, callEnded))
                continue;
            giveUp(engine);
        }
    }

    // Called with the mutex held.
    void giveUp(Engine &engine)
    {
        engine.givenUp = true;
        if (engine.job) {
            const JobPointer job = engine.job;
            finish(job, Result{Result::Outcome::TimedOut, {}, {}});
        }
        startEngine();
        changed.notify_all();
    }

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
    auto job = std::make_shared<Worker::Job>();
    job->receiver = receiver;
    job->request = std::move(request);
    job->deliver = [guard = QPointer<QObject>(receiver), answer = std::move(answer)](const Result &result) {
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
    auto job = std::make_shared<Worker::Job>();
    job->request = request;
    job->waiting = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = job->waiting->get_future();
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
    auto job = std::make_shared<Worker::Job>();
    job->work = work;
    job->workDone = std::make_shared<std::promise<void>>();
    std::future<void> done = job->workDone->get_future();
    worker->enqueue(std::move(job), true);
    done.get();
}

bool ScriptTokenizer::isReady() const
{
    return worker->isReady();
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

bool ScriptTokenizer::threadsLeftRunning()
{
    return threadsLeftBehind > 0;
}

ScriptTokenizer *scriptTokenizer()
{
    return inService;
}

ScriptTokenizer *setScriptTokenizer(ScriptTokenizer *tokenizer)
{
    return std::exchange(inService, tokenizer);
}
