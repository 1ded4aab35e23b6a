// The launcher's link to the engine: lines go to it, and a relay thread copies the
// lines it writes to the launcher's standard output.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class ChildChannel : public std::enable_shared_from_this<ChildChannel> {
public:
    virtual ~ChildChannel() = default;

    ChildChannel(const ChildChannel&) = delete;
    ChildChannel& operator=(const ChildChannel&) = delete;

    // Sends the text and a line feed; true when the line could not be written.
    virtual bool writeLine(std::string_view text) = 0;

    // Sends the farewell line and closes the way to the engine, which then sees the end
    // of its input. Reading goes on until the relay ends.
    virtual void close() = 0;

    // Starts the relay thread. It ends after passing on "MESSAGE END" (in any case), at
    // the end of the engine's output or on a read error, and then calls `whenRelayEnds`.
    // The thread shares ownership of this channel, so the channel must be owned by a
    // std::shared_ptr and stays valid for the thread however the launcher ends.
    void startRelay(std::function<void()> whenRelayEnds);

    // Waits until the relay has ended or the deadline has passed; true when it ended.
    bool waitForRelayEnd(std::chrono::steady_clock::time_point deadline);

protected:
    ChildChannel() = default;

    // One byte of the engine's output; false once the output has ended or failed for good.
    virtual bool readByte(char& byte) = 0;

    // The next line of the engine's output without its line end, carriage returns dropped.
    // A last line without a line end is still given; nothing once the output has ended.
    std::optional<std::string> readLine();

private:
    void relayOutput();

    std::atomic<bool> done_ {false};  // "MESSAGE END" has been passed on
    std::mutex relayMutex_;
    std::condition_variable relayEnded_;
    bool relayRunning_ = false;
};

}  // namespace tarvex
