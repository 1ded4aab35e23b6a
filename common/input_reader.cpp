/*
 * Reads on a detached thread that holds its own shared pointers to the queue and stop flag.
 * Destroying InputReader therefore only sets the flag and never joins the thread. The thread ends
 * at end of input, after an END line, or at the first line it reads after a stop request.
 */
#include "common/input_reader.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "common/text.h"

namespace tarvex {

InputReader::InputReader(std::shared_ptr<LineQueue> queue, std::FILE* input)
    : queue_(std::move(queue)), stop_(std::make_shared<std::atomic<bool>>(false)) {
    std::thread(run, queue_, stop_, input).detach();
}

InputReader::~InputReader() { requestStop(); }

void InputReader::requestStop() { stop_->store(true); }

void InputReader::run(std::shared_ptr<LineQueue> queue,
                      std::shared_ptr<std::atomic<bool>> stop, std::FILE* input) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    for (;;) {
        // getline grows buffer as needed; the buffer is freed once after the loop.
        const ssize_t length = ::getline(&buffer, &capacity, input);
        if (length < 0) break;  // end of input or a read error
        // The flag is checked only after a read returns, so a thread blocked in getline notices a
        // stop at its next line.
        if (stop->load()) break;
        std::string original(buffer, static_cast<std::size_t>(length));
        if (!original.empty() && original.back() == '\n') original.pop_back();
        // A CR before the LF belongs to the line ending.
        if (!original.empty() && original.back() == '\r') original.pop_back();
        std::string line = upperCased(original);
        // The test uses the upper-cased text, so "end" also stops reading.
        const bool isEnd = line == "END";
        // A line that is empty after trimming, such as a lone "\r\n", is not queued.
        if (!line.empty()) queue->push(QueuedLine {std::move(line), std::move(original)});
        if (isEnd) break;
    }
    std::free(buffer);
    // Reached on every exit from the loop, so takers are always released.
    queue->close();
}

}  // namespace tarvex
