// Lines to the launcher's standard output. They bypass stdio so that a line goes out
// whole and at once, and so that no stdio lock is held by a thread when the process ends.
#pragma once

#include <string_view>

namespace tarvex {

// Writes the text and a line feed. A failure (the manager has gone) is not reported.
void writeOutputLine(std::string_view text);

}  // namespace tarvex
