/*
 * Starts a program with posix_spawn, with its standard input and output on pipes and its standard
 * error in "stderr.txt" of its work folder, and reads its output line by line against deadlines.
 * Output bytes collect in pending_ until a line feed appears; readRemainingLines and readUntil
 * call readLine repeatedly under one shared deadline. The destructor closes input first so the
 * program sees end of input, then waits up to five seconds before killing it. SIGPIPE is ignored
 * for the whole test process, so writing to a program that has exited fails instead of ending the
 * tests.
 */
#include "support/child_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace tarvex::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll treats a negative timeout as waiting forever.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// A static object whose constructor runs at startup; with SIGPIPE ignored, write on a closed pipe
// returns an error and writeRaw returns false.
struct IgnoreSigpipe {
    IgnoreSigpipe() { ::signal(SIGPIPE, SIG_IGN); }
} ignoreSigpipe;

}  // namespace

std::string makeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp fills in the XXXXXX in place; an empty TMPDIR counts as unset.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tarvex-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        // Only entries reported as DT_REG are kept, so "." and ".." and subfolders never appear.
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_type == DT_REG) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// For example, "dd:dd" accepts "09:41" and rejects "9:41" on length alone.
bool matchesShape(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool ok = pattern[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == pattern[i];
        if (!ok) return false;
    }
    return true;
}

// A final line feed adds no empty line: "a\n" gives {"a"}, "a\n\nb" gives {"a", "", "b"}, and ""
// gives none.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// ownsWorkFolder_ is declared before workFolder_, so it is set before workFolder_'s initializer
// reads it.
ChildProgram::ChildProgram(std::vector<std::string> argv, std::string workFolder)
    : ownsWorkFolder_(workFolder.empty()),
      workFolder_(ownsWorkFolder_ ? makeTemporaryFolder() : std::move(workFolder)) {
    int input[2];
    int output[2];
    // Close-on-exec keeps the pipe ends from leaking into the child; dup2 clears the flag on the
    // copies at 0 and 1.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    const std::string errorPath = workFolder_ + "/stderr.txt";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, workFolder_.c_str());

    std::vector<char*> words;
    for (std::string& word : argv) words.push_back(word.data());
    words.push_back(nullptr);
    // The first word is used as a path as given, with no PATH search.
    const int result = ::posix_spawn(&pid_, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // The parent closed the child's pipe ends, so readLine sees end of output once the child
    // exits.
    inputFd_ = input[1];
    outputFd_ = output[0];
    if (result != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

ChildProgram::~ChildProgram() {
    closeInput();
    // A child already reaped by waitExit is not waited for again.
    if (pid_ > 0 && !exitCode_) {
        if (!waitExit(5s)) ::kill(pid_, SIGKILL);
    }
    if (outputFd_ >= 0) ::close(outputFd_);
    if (ownsWorkFolder_) {
        std::error_code ignored;
        std::filesystem::remove_all(workFolder_, ignored);
    }
}

bool ChildProgram::writeRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        if (inputFd_ < 0) return false;
        // write may take only part of the bytes, so the loop resumes after what was written and
        // retries on EINTR.
        const ssize_t written = ::write(inputFd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Text and line feed go out in a single writeRaw.
bool ChildProgram::writeLine(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    return writeRaw(line);
}

void ChildProgram::closeInput() {
    if (inputFd_ >= 0) ::close(inputFd_);
    inputFd_ = -1;
}

std::optional<std::string> ChildProgram::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        // After end of output, a trailing fragment with no line feed is never returned.
        if (outputEnded_) return std::nullopt;
        pollfd ready {outputFd_, POLLIN, 0};
        // The deadline is fixed before the loop, so EINTR retries and partial reads do not
        // lengthen the wait.
        const int count = ::poll(&ready, 1, remainingMs(deadline));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t got = ::read(outputFd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 bytes means end of output; a read error is treated the same way.
        if (got <= 0) {
            outputEnded_ = true;
            continue;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::vector<std::string> ChildProgram::readRemainingLines(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::vector<std::string> lines;
    while (auto line = readLine(std::chrono::milliseconds(remainingMs(deadline)))) lines.push_back(*line);
    return lines;
}

std::optional<std::string> ChildProgram::readUntil(std::string_view prefix, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (auto line = readLine(std::chrono::milliseconds(remainingMs(deadline))))
        if (line->compare(0, prefix.size(), prefix) == 0) return line;
    return std::nullopt;
}

std::optional<int> ChildProgram::waitExit(std::chrono::milliseconds timeout) {
    if (exitCode_ || pid_ <= 0) return exitCode_;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A program killed by signal 9 gives 128 + 9 = 137.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        // After the deadline the program is killed and reaped with a blocking waitpid; this call
        // returns nothing, but a later call returns the recorded 137.
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            exitCode_ = 128 + SIGKILL;
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
}

std::string ChildProgram::standardError() const {
    // Empty when the file cannot be read.
    return readFile(workFolder_ + "/stderr.txt").value_or("");
}

}  // namespace tarvex::test
