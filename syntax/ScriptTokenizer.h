#pragma once

#include "syntax/PieceText.h"
#include "syntax/TokenSpan.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QJSEngine;
struct ScriptTokenizerState;

// The script engine with the highlighting script, on a thread of its own.
// The engine is made, fed the script and called there and nowhere else, so
// no other thread ever waits for it: callers send a text and get its spans
// back later, on their own thread. Each call has a time budget; past it the
// engine is interrupted and the text gets no spans. A call that goes on
// regardless (one regular-expression search can run for minutes, and no
// interruption reaches inside it) has its thread given up, and a fresh
// engine serves the requests that follow; at most one engine is given up at
// a time.
class ScriptTokenizer : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultBudget{4000};

    struct Request
    {
        QString languageId;
        QString grammar;
        // Joined into one string on the engine's thread: the caller hands
        // over a copy that costs the same for a text of any length.
        PieceText text;
    };

    struct Result
    {
        enum class Outcome {
            Spans,     // the script gave an array; `spans` holds it
            Failed,    // an error, or no array; `description` says what came back
            TimedOut,  // interrupted after the time budget
            Stopped    // the tokenizer is shutting down
        };
        Outcome outcome = Outcome::Failed;
        QList<TokenSpan> spans;
        // The script's result in its string form, or the error's text.
        QString description;
    };

    // Starts the thread, which makes the engine and evaluates the script;
    // returns at once. Answers are delivered on the thread that makes this.
    explicit ScriptTokenizer(const QString &script, std::chrono::milliseconds budget = defaultBudget);
    // Interrupts whatever runs and ends the threads, waiting a moment at
    // most: a thread inside a search is left to end on its own (see
    // threadsLeftRunning()). No answer comes after.
    ~ScriptTokenizer() override;

    ScriptTokenizer(const ScriptTokenizer &) = delete;
    ScriptTokenizer &operator=(const ScriptTokenizer &) = delete;

    // Asks for the spans of a text. The answer is handed to `answer` on this
    // object's thread, unless `receiver` is gone by then. A request of the
    // same receiver that is still waiting is dropped for this one.
    void request(QObject *receiver, Request request, std::function<void(const Result &)> answer);
    // Drops the receiver's waiting request, if any.
    void forget(QObject *receiver);

    // Waits for the spans of a text, ahead of the waiting requests.
    Result tokenizeNow(const Request &request);
    // Waits until the script has been evaluated; its error, or empty.
    QString evaluationError();
    // Runs the work with the engine on its thread and waits for it.
    void withEngine(const std::function<void(QJSEngine &)> &work);

    bool isReady() const;
    // True while the engine in service is inside a call.
    bool isBusy() const;
    // The engines given up whose search has not ended yet: none or one.
    int enginesGivenUp() const;
    std::chrono::milliseconds budget() const;
    // True while a thread that stopping left behind, inside a search that no
    // interruption reaches, still runs; the process should then end without
    // running the destructors of static objects under that thread's feet.
    static bool threadsLeftRunning();
    // How long evaluating the script took; zero until it is done.
    std::chrono::milliseconds evaluationTime() const;

private:
    // Shared with the threads, which may outlive this object.
    std::shared_ptr<ScriptTokenizerState> state;
};

// The tokenizer in service: the process's, made by its services at start-up;
// null while there is none.
ScriptTokenizer *scriptTokenizer();
// Puts a tokenizer in service (null withdraws it) and gives the one it
// replaces; the caller keeps it alive while it serves.
ScriptTokenizer *setScriptTokenizer(ScriptTokenizer *tokenizer);
