#include "syntax/ScriptTokenizer.h"

#include <QJSEngine>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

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
// How long stopping waits, in all, for the engines' threads to end before it
// leaves behind the ones still inside a search, so that quitting never waits
// for one.
constexpr milliseconds stoppingWait{400};

// Threads left behind by stopping that have not ended yet. Static, so that a
// thread can count itself out after everything it shared is gone.
std::mutex leftBehindMutex;
int threadsLeftBehind = 0;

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

// Everything the tokenizer shares with its threads: the requests, the engines
// and what they are doing. The tokenizer, its watchdog and every engine's
// thread each hold it, so a thread that outlives the tokenizer (one left
// inside a search when stopping) still finds it whole.
struct ScriptTokenizerState
{
    using Request = ScriptTokenizer::Request;
    using Result = ScriptTokenizer::Result;

    // One piece of work: a request whose answer is delivered later, a
    // request someone waits for, or work with the engine. Whoever finishes
    // it first answers it: the engine's thread, or the watchdog when the
    // call outlives its budget.
    struct Job
    {
        QObject *receiver = nullptr;
        Request request;
        std::function<void(const Result &)> deliver;
        std::shared_ptr<std::promise<Result>> waiting;
        std::function<void(QJSEngine &)> work;
        std::shared_ptr<std::promise<void>> workDone;
        bool answered = false;
    };
    using JobPointer = std::shared_ptr<Job>;

    // One engine with the highlighting script, on a thread of its own.
    struct Engine
    {
        std::thread thread;
        QJSEngine *engine = nullptr;
        bool first = false;
        bool ready = false;
        bool givenUp = false;
        bool finished = false;
        bool leftBehind = false;
        // The call in progress, for the watchdog.
        JobPointer job;
        bool calling = false;
        quint64 call = 0;
        quint64 interruptedCall = 0;
        Clock::time_point deadline;
    };
    using EnginePointer = std::shared_ptr<Engine>;

    ScriptTokenizerState(ScriptTokenizer *answerer, const QString &highlightingScript, milliseconds callBudget)
        : owner(answerer)
        , script(highlightingScript)
        , budget(callBudget)
    {
    }

    // Called with the mutex held: answers the job unless it has been.
    // Answers for later go to the tokenizer's thread while the tokenizer is
    // there to take them.
    void finish(const JobPointer &job, const Result &result)
    {
        if (!job || std::exchange(job->answered, true))
            return;
        if (job->waiting) {
            job->waiting->set_value(result);
        } else if (job->workDone) {
            job->workDone->set_value();
        } else if (job->deliver && owner && result.outcome != Result::Outcome::Stopped) {
            QMetaObject::invokeMethod(owner, [deliver = job->deliver, result] { deliver(result); },
                                      Qt::QueuedConnection);
        }
    }

    Engine &inServiceEngine() { return *engines.back(); }

    // True while an engine that was given up is still inside its search.
    bool givenUpEngineRunning() const
    {
        return std::any_of(engines.cbegin(), engines.cend(),
                           [](const EnginePointer &engine) { return engine->givenUp && !engine->finished; });
    }

    ScriptTokenizer *owner;
    const QString script;
    const milliseconds budget;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<JobPointer> jobs;
    bool stopping = false;
    QString evaluationError;
    milliseconds evaluationTime{0};
    // The engines whose threads run, the one in service last; the others
    // were given up and are still inside a search.
    std::list<EnginePointer> engines;
    std::thread watchdog;
};

namespace {

using State = ScriptTokenizerState;
using Job = State::Job;
using JobPointer = State::JobPointer;
using Engine = State::Engine;
using EnginePointer = State::EnginePointer;
using Result = ScriptTokenizer::Result;
using Request = ScriptTokenizer::Request;

Result tokenize(State &state, Engine &self, const JobPointer &job, const Request &request, bool describe,
                milliseconds callBudget)
{
    {
        std::lock_guard lock(state.mutex);
        self.job = job;
        self.calling = true;
        ++self.call;
        self.deadline = Clock::now() + callBudget;
    }
    state.changed.notify_all();

    const QJSValue aeTokens = self.engine->globalObject().property(QStringLiteral("aeTokens"));
    const QJSValue output = aeTokens.call({request.languageId, request.grammar, request.text.toString()});

    bool interrupted = false;
    bool stopped = false;
    {
        std::lock_guard lock(state.mutex);
        self.job.reset();
        self.calling = false;
        interrupted = self.interruptedCall == self.call;
        stopped = state.stopping || self.givenUp;
        if (!stopped)
            self.engine->setInterrupted(false);
    }
    state.changed.notify_all();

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

void warmUp(State &state, Engine &self)
{
    const Request request{QStringLiteral("cpp"), QStringLiteral("cpp"), warmUpText};
    for (int i = 0; i < warmUpCalls; ++i) {
        if (tokenize(state, self, nullptr, request, false, std::min(state.budget, warmUpBudget)).outcome
            != Result::Outcome::Spans)
            break;
    }
}

void evaluate(State &state, Engine &self)
{
    const Clock::time_point started = Clock::now();
    const QJSValue result = self.engine->evaluate(state.script, QString(), 1);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    const bool failed = result.isError();
    if (!failed)
        warmUp(state, self);

    std::lock_guard lock(state.mutex);
    // An engine made to take over from a stuck one reports nothing anew.
    if (self.first) {
        state.evaluationTime = took;
        if (failed && !state.stopping) {
            state.evaluationError = result.toString();
            qWarning().noquote() << "Prism initialization:" << state.evaluationError;
        }
    }
    if (!state.stopping && !self.givenUp)
        self.engine->setInterrupted(false);
    self.ready = true;
    state.changed.notify_all();
}

JobPointer nextJob(State &state, Engine &self)
{
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return state.stopping || self.givenUp || !state.jobs.empty(); });
    if (state.stopping || self.givenUp)
        return nullptr;
    JobPointer job = std::move(state.jobs.front());
    state.jobs.pop_front();
    return job;
}

void perform(State &state, Engine &self, const JobPointer &job)
{
    if (job->work) {
        job->work(*self.engine);
        std::lock_guard lock(state.mutex);
        state.finish(job, {});
        return;
    }
    const Result result = tokenize(state, self, job, job->request, bool(job->waiting), state.budget);
    std::lock_guard lock(state.mutex);
    state.finish(job, result);
}

// Tokenising is background work: on a machine whose cores are busy, the GUI
// thread should get the time it needs for a keystroke before the engine does.
// On Linux a nice value set for a thread holds for that thread alone.
void lowerThisThreadsPriority()
{
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, gettid(), 10);
#endif
}

// The life of one engine's thread. It holds the state and its own record, so
// that it may outlive the tokenizer when stopping leaves it behind.
void runEngine(std::shared_ptr<State> state, EnginePointer self)
{
    lowerThisThreadsPriority();
    auto scriptEngine = std::make_unique<QJSEngine>();
    QJSValue global = scriptEngine->globalObject();
    global.setProperty(QStringLiteral("globalThis"), global);
    {
        std::lock_guard lock(state->mutex);
        self->engine = scriptEngine.get();
        if (state->stopping)
            self->engine->setInterrupted(true);
    }

    evaluate(*state, *self);
    while (JobPointer job = nextJob(*state, *self))
        perform(*state, *self, job);

    {
        std::lock_guard lock(state->mutex);
        self->engine = nullptr;
    }
    scriptEngine.reset();

    bool leftBehind = false;
    {
        std::lock_guard lock(state->mutex);
        self->finished = true;
        leftBehind = self->leftBehind;
        state->changed.notify_all();
    }
    if (leftBehind) {
        std::lock_guard lock(leftBehindMutex);
        --threadsLeftBehind;
    }
}

// Called with the mutex held.
void startEngine(const std::shared_ptr<State> &state)
{
    auto engine = std::make_shared<Engine>();
    engine->first = state->engines.empty();
    state->engines.push_back(engine);
    engine->thread = std::thread(runEngine, state, engine);
}

// Called with the mutex held: the engine's thread is stuck in a search, and
// a fresh engine takes over. The stuck call's request is answered as timed
// out now.
void giveUp(const std::shared_ptr<State> &state, Engine &engine)
{
    engine.givenUp = true;
    state->finish(engine.job, Result{Result::Outcome::TimedOut, {}, {}});
    startEngine(state);
    state->changed.notify_all();
}

// Called with the mutex held: joins the given-up engines whose search has
// ended, which are done with everything.
void forgetFinishedEngines(State &state)
{
    for (auto engine = state.engines.begin(); engine != std::prev(state.engines.end());) {
        if ((*engine)->finished) {
            (*engine)->thread.join();
            engine = state.engines.erase(engine);
        } else {
            ++engine;
        }
    }
}

// Interrupts a call that outlives its budget, and gives up the engine of a
// call that goes on regardless. At most one engine is given up at a time:
// each keeps a core and its memory until its search ends. While one is, a
// second stuck call has its request answered as timed out and its engine
// kept; the requests after it wait, and the engine is given up once the
// first has ended.
void watch(std::shared_ptr<State> state)
{
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        forgetFinishedEngines(*state);
        Engine &engine = state->inServiceEngine();
        std::optional<Clock::time_point> wake;
        if (engine.calling && engine.interruptedCall != engine.call) {
            if (Clock::now() >= engine.deadline) {
                engine.interruptedCall = engine.call;
                engine.engine->setInterrupted(true);
                continue;
            }
            wake = engine.deadline;
        } else if (engine.calling) {
            const Clock::time_point stuckAt = engine.deadline + stuckAfter;
            if (Clock::now() < stuckAt) {
                wake = stuckAt;
            } else if (!state->givenUpEngineRunning()) {
                giveUp(state, engine);
                continue;
            } else {
                state->finish(engine.job, Result{Result::Outcome::TimedOut, {}, {}});
            }
        }
        if (wake)
            state->changed.wait_until(lock, *wake);
        else
            state->changed.wait(lock);
    }
}

} // namespace

ScriptTokenizer::ScriptTokenizer(const QString &script, std::chrono::milliseconds budget)
    : state(std::make_shared<ScriptTokenizerState>(this, script, budget))
{
    std::lock_guard lock(state->mutex);
    startEngine(state);
    state->watchdog = std::thread(watch, state);
}

ScriptTokenizer::~ScriptTokenizer()
{
    std::unique_lock lock(state->mutex);
    state->stopping = true;
    state->owner = nullptr;
    for (const EnginePointer &engine : state->engines) {
        if (engine->engine)
            engine->engine->setInterrupted(true);
    }
    state->changed.notify_all();
    lock.unlock();
    state->watchdog.join();

    lock.lock();
    const Clock::time_point until = Clock::now() + stoppingWait;
    for (const EnginePointer &engine : std::exchange(state->engines, {})) {
        if (state->changed.wait_until(lock, until, [&engine] { return engine->finished; })) {
            lock.unlock();
            engine->thread.join();
            lock.lock();
        } else {
            // Still inside one search: the thread ends on its own, with the
            // state it holds, and the process may end before it.
            engine->leftBehind = true;
            engine->thread.detach();
            std::lock_guard count(leftBehindMutex);
            ++threadsLeftBehind;
        }
    }
    for (const JobPointer &job : std::exchange(state->jobs, {}))
        state->finish(job, Result{Result::Outcome::Stopped, {}, {}});
}

void ScriptTokenizer::request(QObject *receiver, Request request, std::function<void(const Result &)> answer)
{
    auto job = std::make_shared<Job>();
    job->receiver = receiver;
    job->request = std::move(request);
    job->deliver = [guard = QPointer<QObject>(receiver), answer = std::move(answer)](const Result &result) {
        if (guard)
            answer(result);
    };
    {
        std::lock_guard lock(state->mutex);
        const auto waiting = std::find_if(state->jobs.begin(), state->jobs.end(),
                                          [receiver](const JobPointer &queued) { return queued->receiver == receiver; });
        if (waiting != state->jobs.end())
            *waiting = std::move(job);
        else
            state->jobs.push_back(std::move(job));
    }
    state->changed.notify_all();
}

void ScriptTokenizer::forget(QObject *receiver)
{
    std::lock_guard lock(state->mutex);
    std::erase_if(state->jobs, [receiver](const JobPointer &job) { return job->receiver == receiver; });
}

namespace {

// Work that someone waits for goes ahead of the requests.
void enqueueFirst(State &state, JobPointer job)
{
    {
        std::lock_guard lock(state.mutex);
        state.jobs.push_front(std::move(job));
    }
    state.changed.notify_all();
}

} // namespace

ScriptTokenizer::Result ScriptTokenizer::tokenizeNow(const Request &request)
{
    auto job = std::make_shared<Job>();
    job->request = request;
    job->waiting = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = job->waiting->get_future();
    enqueueFirst(*state, std::move(job));
    return answer.get();
}

QString ScriptTokenizer::evaluationError()
{
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [this] { return state->stopping || state->inServiceEngine().ready; });
    return state->evaluationError;
}

void ScriptTokenizer::withEngine(const std::function<void(QJSEngine &)> &work)
{
    auto job = std::make_shared<Job>();
    job->work = work;
    job->workDone = std::make_shared<std::promise<void>>();
    std::future<void> done = job->workDone->get_future();
    enqueueFirst(*state, std::move(job));
    done.get();
}

bool ScriptTokenizer::isReady() const
{
    std::lock_guard lock(state->mutex);
    return state->inServiceEngine().ready;
}

bool ScriptTokenizer::isBusy() const
{
    std::lock_guard lock(state->mutex);
    return state->inServiceEngine().calling;
}

std::chrono::milliseconds ScriptTokenizer::budget() const
{
    return state->budget;
}

std::chrono::milliseconds ScriptTokenizer::evaluationTime() const
{
    std::lock_guard lock(state->mutex);
    return state->evaluationTime;
}

int ScriptTokenizer::enginesGivenUp() const
{
    std::lock_guard lock(state->mutex);
    return int(std::count_if(state->engines.cbegin(), state->engines.cend(),
                             [](const EnginePointer &engine) { return engine->givenUp && !engine->finished; }));
}

bool ScriptTokenizer::threadsLeftRunning()
{
    std::lock_guard lock(leftBehindMutex);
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
