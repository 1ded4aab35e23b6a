// The engine as a child process on two pipes: its standard input from the first, its
// standard output and standard error into the second. The launcher's ends are
// close-on-exec, and its copies of the engine's ends are closed once the engine runs,
// so a read sees the end of the output and a write fails as soon as the engine is gone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/child_channel.h"

namespace tarvex {

// Pause after each line written to the engine: the relay passes at most about a
// thousand lines a second.
inline constexpr std::int32_t RELAY_PAUSE_MICROSECONDS = 1000;

void sleepMicroseconds(std::int32_t microseconds);

class ChildProcess final : public ChildChannel {
public:
    // Makes the pipes and starts arguments[0] with this argument vector, without a shell.
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess() override;

    // True when the engine program runs; else startError() tells why it does not.
    bool started() const { return pid_ > 0; }
    int startError() const { return startError_; }

    bool writeLine(std::string_view text) override;

    // Sends "end" and a line feed when the way to the engine is still open, then closes it.
    void close() override;

    // Waits until the engine process has ended or the deadline has passed, and collects
    // its exit status; true when it has ended. The engine is never killed: one still
    // busy at the deadline (saving its database, say) is left to finish on its own.
    bool waitForExit(std::chrono::steady_clock::time_point deadline);

protected:
    bool readByte(char& byte) override;

private:
    bool openPipesAndLaunch(const std::vector<std::string>& arguments);
    bool launch(const std::vector<std::string>& arguments);
    bool writeAll(std::string_view bytes);

    int childInputRead_ = -1;    // the engine's standard input
    int childInputWrite_ = -1;   // the launcher writes the engine's input here
    int childOutputRead_ = -1;   // the relay reads the engine's output here
    int childOutputWrite_ = -1;  // the engine's standard output and standard error
    pid_t pid_ = -1;
    int startError_ = 0;
    bool exited_ = false;

    char readBuffer_[4096];
    std::size_t readStart_ = 0;
    std::size_t readEnd_ = 0;
    bool outputEnded_ = false;
};

}  // namespace tarvex
