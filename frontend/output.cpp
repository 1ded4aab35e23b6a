/*
 * Serialises every output line under one mutex and logs each reply before writing it.
 */
#include "frontend/output.h"

#include <cstdio>

#include "common/log.h"

namespace tarvex {

std::mutex outputMutex;

void writeLine(std::string_view text) {
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    // Each line is flushed at once, so the manager sees the reply without waiting for a buffer to
    // fill.
    std::fflush(stdout);
}

void replyLine(std::string_view line) {
    logMessage("->", line);
    writeLine(line);
}

}  // namespace tarvex
