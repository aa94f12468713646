// Errors a device detects outside any call, first in first out, under a
// lock of their own since devices post from their own threads.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class PostedErrorQueue {
public:
    using PostedError = std::pair<int, std::string>;

    void post(int code, const std::string& text);
    std::optional<PostedError> take();
    void clear();

private:
    std::mutex mutex_;
    std::deque<PostedError> errors_;
};
