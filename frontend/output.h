// Standard output: every line is written whole under one lock, so the replies of the
// main thread and of the searcher never mix.
#pragma once

#include <mutex>
#include <string_view>

namespace tarvex {

extern std::mutex outputMutex;

// Writes the text, a line feed, and flushes, all under `outputMutex`.
void writeLine(std::string_view text);

// The reply pattern: logs the line with the tag "->", then writes it.
void replyLine(std::string_view line);

}  // namespace tarvex
