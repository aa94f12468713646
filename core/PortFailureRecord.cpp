/*
 * Keeps one failure per thread: note replaces an earlier one, and take moves it out, leaving null
 * for the next caller.
 */
#include "PortFailureRecord.h"

namespace {

thread_local std::unique_ptr<CZRError> lastFailure;

} // namespace

void PortFailureRecord::clear()
{
    lastFailure.reset();
}

void PortFailureRecord::note(const CZRError& failure)
{
    lastFailure = std::make_unique<CZRError>(failure);
}

std::unique_ptr<CZRError> PortFailureRecord::take()
{
    return std::move(lastFailure);
}
