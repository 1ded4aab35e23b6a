#include "launcher/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace tarvex {

namespace {

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

constexpr std::chrono::milliseconds EXIT_POLL_INTERVAL {5};

}  // namespace

void sleepMicroseconds(std::int32_t microseconds) {
    if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    openPipesAndLaunch(arguments);
}

ChildProcess::~ChildProcess() {
    close();
    closeDescriptor(childOutputRead_);
    closeDescriptor(childInputRead_);
    closeDescriptor(childOutputWrite_);
}

bool ChildProcess::openPipesAndLaunch(const std::vector<std::string>& arguments) {
    int input[2];
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        startError_ = errno;
        return false;
    }
    childOutputRead_ = output[0];
    childOutputWrite_ = output[1];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        startError_ = errno;
        return false;
    }
    childInputRead_ = input[0];
    childInputWrite_ = input[1];
    const bool launched = launch(arguments);
    // Only the engine may hold its own ends: then the output ends when the engine does,
    // and writing to an engine that has gone fails instead of filling the pipe.
    closeDescriptor(childInputRead_);
    closeDescriptor(childOutputWrite_);
    if (!launched) {
        closeDescriptor(childInputWrite_);
        closeDescriptor(childOutputRead_);
    }
    return launched;
}

bool ChildProcess::launch(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        startError_ = EINVAL;
        return false;
    }
    std::vector<char*> words;
    for (const std::string& word : arguments) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);

    // dup2 clears close-on-exec on the engine's three standard descriptors only.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childInputRead_, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childOutputWrite_, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childOutputWrite_, STDERR_FILENO);
    // The launcher ignores SIGPIPE for itself; the engine starts with the default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaulted;
    sigemptyset(&defaulted);
    sigaddset(&defaulted, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaulted);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, words[0], &actions, &attributes, words.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        startError_ = error;
        return false;
    }
    pid_ = pid;
    return true;
}

bool ChildProcess::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        if (childInputWrite_ < 0) return false;
        const ssize_t written = ::write(childInputWrite_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool ChildProcess::writeLine(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    const bool failed = !writeAll(line);
    sleepMicroseconds(RELAY_PAUSE_MICROSECONDS);
    return failed;
}

void ChildProcess::close() {
    if (childInputWrite_ < 0) return;
    // The farewell: an engine that has not had END yet (the manager went away without
    // one) reads it as END and ends.
    writeAll("end\n");
    sleepMicroseconds(RELAY_PAUSE_MICROSECONDS);
    closeDescriptor(childInputWrite_);
}

bool ChildProcess::waitForExit(std::chrono::steady_clock::time_point deadline) {
    if (pid_ <= 0 || exited_) return exited_;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_ || (ended < 0 && errno != EINTR)) {
            exited_ = true;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(EXIT_POLL_INTERVAL);
    }
}

bool ChildProcess::readByte(char& byte) {
    if (readStart_ == readEnd_) {
        if (outputEnded_) return false;
        ssize_t got = 0;
        do got = ::read(childOutputRead_, readBuffer_, sizeof readBuffer_);
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            // End of output or a read error: either way no byte will ever come.
            outputEnded_ = true;
            return false;
        }
        readStart_ = 0;
        readEnd_ = static_cast<std::size_t>(got);
    }
    byte = readBuffer_[readStart_++];
    return true;
}

}  // namespace tarvex
