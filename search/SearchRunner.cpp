/*
 * run hands the work a stop flag that is never set and always reports it finished; advance never
 * stops an edit.
 */
#include "search/SearchRunner.h"

SearchRunner::~SearchRunner() = default;

bool SearchRunner::run(const std::function<void(const std::atomic_bool &stop)> &work)
{
    const std::atomic_bool neverStopped = false;
    work(neverStopped);
    return true;
}

bool SearchRunner::advance(qsizetype, qsizetype)
{
    return true;
}
