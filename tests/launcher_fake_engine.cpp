// Stand-in for the engine programs in the launcher's tests. It records how it was
// started and what it reads, and obeys a few commands of its own, taken from its
// opening commands and from its standard input alike, upper-cased like the engine:
//   SAY <hex>    writes the bytes given in hexadecimal to standard output
//   EXIT         ends at once with exit code 3, like an engine that crashes
//   HANG_ON_END  a later END gets no answer and no exit while the launcher runs
//   SLOW_SAVE    the exit after END takes a while, like a database save
//   END...       a line beginning "END" is answered "MESSAGE END"; input is still read
//                and recorded to its end, then "finished.txt" is written and it exits 0
// On start it writes "args.txt" (one argument a line) and "pid.txt" in its working
// folder and prints "STARTED <its file name>". Every byte of standard input is appended
// to "input.txt" as it arrives.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

void writeOut(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void writeFile(const char* name, std::string_view content) {
    std::ofstream(name, std::ios::binary) << content;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Waits until the launcher has gone (its end of the output pipe is closed), at most a
// minute, so that a hung stand-in never outlives a test run for long.
[[noreturn]] void hangUntilLauncherGone() {
    pollfd output {STDOUT_FILENO, 0, 0};
    ::poll(&output, 1, 60'000);
    std::_Exit(0);
}

struct FakeEngine {
    bool hangOnEnd = false;
    bool slowSave = false;
    bool ended = false;

    // Upper-cases its input like the real engine.
    void handle(std::string line) {
        if (ended) return;
        for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (line.rfind("SAY ", 0) == 0) {
            std::string bytes;
            for (std::size_t i = 4; i + 1 < line.size(); i += 2)
                bytes.push_back(static_cast<char>(hexDigit(line[i]) * 16 + hexDigit(line[i + 1])));
            writeOut(bytes);
        } else if (line == "EXIT") {
            std::_Exit(3);
        } else if (line == "HANG_ON_END") {
            hangOnEnd = true;
        } else if (line == "SLOW_SAVE") {
            slowSave = true;
        } else if (line.rfind("END", 0) == 0) {
            if (hangOnEnd) hangUntilLauncherGone();
            writeOut("MESSAGE END\n");
            ended = true;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string arguments;
    for (int i = 0; i < argc; ++i) arguments.append(argv[i]).push_back('\n');
    writeFile("args.txt", arguments);
    writeFile("pid.txt", std::to_string(::getpid()));
    const std::string_view self = argv[0];
    writeOut("STARTED " + std::string(self.substr(self.rfind('/') + 1)) + "\n");

    FakeEngine engine;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) != "COMMANDS") continue;
        std::string line;
        for (const char c : std::string_view(argv[i + 1])) {
            if (c == '$') {
                engine.handle(line);
                line.clear();
            } else {
                line.push_back(c == '#' ? ' ' : c);
            }
        }
        if (!line.empty()) engine.handle(line);
    }

    const int record = ::open("input.txt", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) break;
        if (::write(record, buffer, static_cast<std::size_t>(got)) != got) return 2;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            engine.handle(pending.substr(0, end));
    }
    ::close(record);
    if (engine.slowSave) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (engine.ended) writeFile("finished.txt", "saved");
    return 0;
}
