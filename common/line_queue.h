// A locked queue of text lines: a reader thread pushes, one taker blocks on it.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace tarvex {

// A line as queued, and as it was read: file paths keep their letter case.
struct QueuedLine {
    std::string text;
    std::string original;
};

class LineQueue {
public:
    // Appends a line and wakes one waiting taker. Without an original, the text is it.
    void push(std::string line);
    void push(QueuedLine line);

    // Waits while the queue is empty and open, then removes the oldest line.
    // Returns nothing once the queue is empty and closed: no line will ever come.
    std::optional<std::string> takeFront();
    std::optional<QueuedLine> takeFrontLine();

    // Marks the end of input. Lines already queued are still taken first.
    void close();

private:
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::deque<QueuedLine> lines_;
    bool closed_ = false;
};

}  // namespace tarvex
