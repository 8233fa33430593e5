#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

// Where the long parts of a search run, and how the user stops them. This one
// runs each part at once on the calling thread and never stops; the find
// dialog uses one that runs the matching on a thread of its own and shows
// progress with a button to stop.
class SearchRunner
{
public:
    virtual ~SearchRunner();

    // Runs the work and returns true when it has finished, or false when the
    // user stopped waiting for it. The work reads stop between its steps and
    // ends early once it is set; once run() has returned false, nothing the
    // work produces may be used, so it must own everything it touches.
    virtual bool run(const std::function<void(const std::atomic_bool &stop)> &work);

    // Called between the slices of a long edit with how much of it is done;
    // false when the user stopped it.
    virtual bool advance(qsizetype done, qsizetype total);
};
