// The dated log: one file a day in `logFolder`, one line per record, each appended by
// its own open-write-close so that log files may be moved while the program runs.
#pragma once

#include <cstddef>
#include <mutex>
#include <string_view>

namespace tarvex {

enum LogLevel : int {
    LOG_TRACE = 0,
    LOG_DEBUG = 1,
    LOG_INFO = 2,
    LOG_WARN = 3,
    LOG_ERROR = 4,
    LOG_FATAL = 5,
    LOG_COMMON = 6,
};

constexpr std::size_t LOG_FOLDER_CAPACITY = 128;
// Longest log line, date and time included, not counting its line feed.
constexpr std::size_t LOG_LINE_LIMIT = 1120;

extern char logFolder[LOG_FOLDER_CAPACITY];  // always NUL-terminated, initially "./log/"
extern std::mutex logMutex;                  // held around each append to the file

// Stores the minimum level for logFormatted, takes at most 127 characters of `folder`
// when given, and creates the log folder when it is missing or not a directory.
void initLog(LogLevel minimumLevel, const char* folder = nullptr);

// Formats one line with the level's label and appends it to the day's file. A line the
// file cannot take is dropped; logging never fails the caller.
void writeLogLine(LogLevel level, std::string_view message);

// The engine's record: "<tag> : <message>" at level COMMON.
void logMessage(std::string_view tag, std::string_view message);

// printf-style record prefixed by "<file>:<line>, <function>(): ", dropped below the
// minimum level.
void logFormatted(LogLevel level, const char* sourcePath, unsigned line, const char* function,
                  const char* format, ...) __attribute__((format(printf, 5, 6)));

// The text after the last '/' of a path.
const char* baseFileName(const char* path);

// Pieces of a line, exposed for tests.
std::string_view logLevelLabel(LogLevel level);

}  // namespace tarvex
