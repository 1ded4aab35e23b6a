// A locked queue of text lines: a reader thread pushes, one taker blocks on it.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace tarvex {

class LineQueue {
public:
    // Appends a line and wakes one waiting taker.
    void push(std::string line);

    // Waits while the queue is empty and open, then removes the oldest line.
    // Returns nothing once the queue is empty and closed: no line will ever come.
    std::optional<std::string> takeFront();

    // Marks the end of input. Lines already queued are still taken first.
    void close();

private:
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::deque<std::string> lines_;
    bool closed_ = false;
};

}  // namespace tarvex
