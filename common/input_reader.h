// The standard-input reader: a detached thread that reads lines, upper-cases them and
// queues the non-empty ones, each with the line as it was read. It stops after an exact "END" line or at end of input;
// either way it closes the queue, so a taker never waits for a line that cannot come.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>

#include "common/line_queue.h"

namespace tarvex {

class InputReader {
public:
    // Starts the reader thread on `queue`, reading `input` (standard input by default).
    // The thread shares ownership of the queue and of its stop flag, so both outlive
    // this object for as long as the detached thread can still touch them.
    explicit InputReader(std::shared_ptr<LineQueue> queue, std::FILE* input = stdin);
    ~InputReader();

    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // Asks the thread to end; a line it reads afterwards is not queued.
    void requestStop();

private:
    static void run(std::shared_ptr<LineQueue> queue,
                    std::shared_ptr<std::atomic<bool>> stop, std::FILE* input);

    std::shared_ptr<LineQueue> queue_;
    std::shared_ptr<std::atomic<bool>> stop_;
};

}  // namespace tarvex
