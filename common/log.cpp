/*
 * Appends timestamped records to one file per local day under logFolder. Each record is formatted
 * outside the lock; under logMutex the file is opened in append mode, written with one write call
 * and closed. initLog() sets the level filter and the folder. logFormatted() applies the filter
 * and prefixes source file, line and function. logMessage() writes tag-prefixed text at LOG_COMMON
 * without filtering.
 */
#include "common/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace tarvex {

// The day file name is joined directly onto this text, so the folder needs its trailing '/'.
char logFolder[LOG_FOLDER_CAPACITY] = "./log/";
std::mutex logMutex;

namespace {

// By default no level is filtered out.
LogLevel minimumLogLevel = LOG_TRACE;

// Only the last folder level is created; a missing parent makes mkdir fail and leaves every line
// dropped.
void createLogFolder() {
    struct stat status {};
    if (::stat(logFolder, &status) == 0 && S_ISDIR(status.st_mode)) return;
    // A failure is ignored: each line is then dropped when its file cannot be opened.
    ::mkdir(logFolder, 0755);
}

}  // namespace

std::string_view logLevelLabel(LogLevel level) {
    switch (level) {
        case LOG_TRACE: return "TRACE ";
        case LOG_DEBUG: return "DEBUG ";
        case LOG_INFO: return "INFO  ";
        case LOG_WARN: return "WARN  ";
        case LOG_ERROR: return "ERROR ";
        case LOG_COMMON: return "COMMON";
        default: return "FATAL ";
    }
}

void initLog(LogLevel minimumLevel, const char* folder) {
    minimumLogLevel = minimumLevel;
    if (folder != nullptr) {
        // A longer folder is cut to LOG_FOLDER_CAPACITY - 1 characters and always terminated.
        std::strncpy(logFolder, folder, LOG_FOLDER_CAPACITY - 1);
        logFolder[LOG_FOLDER_CAPACITY - 1] = '\0';
    }
    createLogFolder();
}

void writeLogLine(LogLevel level, std::string_view message) {
    timeval now {};
    ::gettimeofday(&now, nullptr);
    tm local {};
    const time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);

    char line[LOG_LINE_LIMIT + 1];
    // strftime returns 0 if the stamp does not fit.
    std::size_t length = std::strftime(line, sizeof line, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string_view label = logLevelLabel(level);
    // snprintf returns the untruncated length, so length can pass the buffer size. The clamp below
    // leaves the extra byte reserved at the end for '\n', and that byte replaces the terminating
    // NUL.
    const int written = std::snprintf(line + length, sizeof line - length, ".%03u [%.*s]: %.*s",
                                      static_cast<unsigned>(now.tv_usec / 1000 % 1000),
                                      static_cast<int>(label.size()), label.data(),
                                      static_cast<int>(message.size()), message.data());
    if (written > 0) length += static_cast<std::size_t>(written);
    // A cut line still gets its line feed, so the next record starts on a line of its own.
    if (length > LOG_LINE_LIMIT) length = LOG_LINE_LIMIT;
    line[length++] = '\n';

    std::lock_guard<std::mutex> lock(logMutex);
    // The day is read again under the lock, so a record stamped just before midnight but written
    // after it goes to the next day's file.
    timeval fileTime {};
    ::gettimeofday(&fileTime, nullptr);
    tm fileDay {};
    const time_t fileSeconds = fileTime.tv_sec;
    ::localtime_r(&fileSeconds, &fileDay);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &fileDay);
    const std::string path = std::string(logFolder) + date + ".txt";
    // The file is opened for each line; O_APPEND makes every write land at the end, and the file
    // is created with mode 0600.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A file that cannot be opened drops the line silently.
    if (fd < 0) return;
    const ssize_t ignored = ::write(fd, line, length);
    (void)ignored;
    ::close(fd);
}

void logMessage(std::string_view tag, std::string_view message) {
    std::string text;
    text.reserve(tag.size() + 3 + message.size());
    text.append(tag).append(" : ").append(message);
    writeLogLine(LOG_COMMON, text);
}

// Returns the part after the last '/', or the whole path if there is none.
const char* baseFileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void logFormatted(LogLevel level, const char* sourcePath, unsigned line, const char* function,
                  const char* format, ...) {
    // Filtering happens before any formatting work.
    if (level < minimumLogLevel) return;
    // Text before the first '(' is kept, so "run(int)" becomes "run"; a name with no '(' is kept
    // whole.
    const std::string_view functionName(function, std::strcspn(function, "("));
    char text[LOG_LINE_LIMIT + 1];
    int length = std::snprintf(text, sizeof text, "%s:%u, %.*s(): ", baseFileName(sourcePath), line,
                               static_cast<int>(functionName.size()), functionName.data());
    if (length < 0) return;
    // If the prefix alone fills the buffer, the message is skipped; otherwise vsnprintf cuts it to
    // the space left.
    if (static_cast<std::size_t>(length) < sizeof text) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text + length, sizeof text - static_cast<std::size_t>(length), format, arguments);
        va_end(arguments);
    }
    writeLogLine(level, text);
}

}  // namespace tarvex
