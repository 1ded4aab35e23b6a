// End-to-end test driver: runs a program on pipes in a folder of its own, writes lines
// to its standard input and reads lines of its standard output with a timeout.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::test {

using namespace std::chrono_literals;

// A fresh empty folder under the system's temporary folder; the caller removes it.
std::string makeTemporaryFolder();

// A fresh temporary folder removed, with all it holds, when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder() : path_(makeTemporaryFolder()) {}
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

// Every regular file of a folder, by name.
std::vector<std::string> listFolder(const std::string& folder);

// True when `text` has the shape of `pattern`, where each 'd' in the pattern stands for
// one decimal digit and every other character for itself. For log stamps and dates.
bool matchesShape(std::string_view text, std::string_view pattern);

// The shape of a log line's stamp, up to the message.
inline constexpr std::string_view LOG_STAMP_SHAPE = "dddd-dd-ddTdd:dd:dd.ddd [COMMON]: ";

// The lines of a text, without their line feeds.
std::vector<std::string> splitLines(std::string_view text);

class ChildProgram {
public:
    // Starts argv[0] with the given words in `workFolder`, or when that is empty in a
    // fresh temporary folder that goes with the object. Standard error goes to the file
    // "stderr.txt" there.
    explicit ChildProgram(std::vector<std::string> argv, std::string workFolder = {});
    ~ChildProgram();

    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Writes the text and one line feed; false when the pipe is closed.
    bool writeLine(std::string_view text);
    // Writes bytes exactly as given.
    bool writeRaw(std::string_view bytes);
    // Closes the program's standard input: it sees end of input.
    void closeInput();

    // Next output line without its line feed; nothing on timeout or end of output.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = 10s);
    // Every remaining output line until end of output (or the timeout).
    std::vector<std::string> readRemainingLines(std::chrono::milliseconds timeout = 10s);
    // Skips output lines until one begins with `prefix` and returns it; nothing when
    // none came before the timeout or the end of output.
    std::optional<std::string> readUntil(std::string_view prefix, std::chrono::milliseconds timeout = 10s);

    // Exit code once the program ends; nothing when it is still running after the
    // timeout (it is then killed). A program killed by a signal gives 128 + signal.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = 10s);

    const std::string& workFolder() const { return workFolder_; }
    std::string standardError() const;

private:
    pid_t pid_ = -1;
    int inputFd_ = -1;
    int outputFd_ = -1;
    bool ownsWorkFolder_;  // made here, so removed here
    std::string workFolder_;
    std::string pending_;
    bool outputEnded_ = false;
    std::optional<int> exitCode_;
};

}  // namespace tarvex::test
