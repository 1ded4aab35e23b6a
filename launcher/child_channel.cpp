#include "launcher/child_channel.h"

#include <thread>
#include <utility>

#include "common/text.h"
#include "launcher/output_line.h"

namespace tarvex {

void ChildChannel::startRelay(std::function<void()> whenRelayEnds) {
    {
        std::lock_guard<std::mutex> lock(relayMutex_);
        relayRunning_ = true;
    }
    // Detached: the relay may still be blocked on an engine that never ends when the
    // launcher exits, and must not hold the launcher back then.
    std::thread([self = shared_from_this(), whenRelayEnds = std::move(whenRelayEnds)] {
        self->relayOutput();
        {
            std::lock_guard<std::mutex> lock(self->relayMutex_);
            self->relayRunning_ = false;
        }
        self->relayEnded_.notify_all();
        if (whenRelayEnds) whenRelayEnds();
    }).detach();
}

bool ChildChannel::waitForRelayEnd(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(relayMutex_);
    return relayEnded_.wait_until(lock, deadline, [this] { return !relayRunning_; });
}

std::optional<std::string> ChildChannel::readLine() {
    std::string line;
    char byte = 0;
    while (readByte(byte)) {
        if (byte == '\r') continue;
        if (byte == '\n') return line;
        line.push_back(byte);
    }
    if (line.empty()) return std::nullopt;
    return line;
}

void ChildChannel::relayOutput() {
    while (!done_.load()) {
        const std::optional<std::string> line = readLine();
        if (!line) return;
        // The engine's last line in wrapper mode: nothing after it is passed on.
        if (upperCased(*line) == "MESSAGE END") done_.store(true);
        if (!line->empty()) writeOutputLine(*line);
    }
}

}  // namespace tarvex
