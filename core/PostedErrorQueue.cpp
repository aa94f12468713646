/*
 * Queues errors under a mutex that every method holds for its whole body, so posting and taking
 * may happen on different threads.
 */
#include "PostedErrorQueue.h"

void PostedErrorQueue::post(int code, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.emplace_back(code, text);
}

std::optional<PostedErrorQueue::PostedError> PostedErrorQueue::take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // front on an empty deque is undefined, so emptiness is reported as nullopt first.
    if (errors_.empty())
        return std::nullopt;
    PostedError oldest = std::move(errors_.front());
    errors_.pop_front();
    return oldest;
}

void PostedErrorQueue::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.clear();
}
