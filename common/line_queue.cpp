/*
 * One mutex guards the deque and the closed flag. Pushes wake one taker, close() wakes all, and
 * takers wait until a line or closure appears.
 */
#include "common/line_queue.h"

#include <utility>

namespace tarvex {

void LineQueue::push(std::string line) {
    // Without a separate original, the text doubles as it.
    std::string original = line;
    push(QueuedLine {std::move(line), std::move(original)});
}

void LineQueue::push(QueuedLine line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // Notifying after the lock is released lets the woken taker take the mutex at once.
    notEmpty_.notify_one();
}

std::optional<std::string> LineQueue::takeFront() {
    std::optional<QueuedLine> line = takeFrontLine();
    if (!line) return std::nullopt;
    return std::move(line->text);
}

std::optional<QueuedLine> LineQueue::takeFrontLine() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is rechecked after every wake, and lines already queued are taken even after
    // close.
    notEmpty_.wait(lock, [this] { return !lines_.empty() || closed_; });
    if (lines_.empty()) return std::nullopt;
    QueuedLine line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

void LineQueue::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    notEmpty_.notify_all();
}

}  // namespace tarvex
