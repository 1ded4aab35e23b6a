#include "frontend/front_end.h"

#include <utility>

#include "common/log.h"
#include "common/text.h"
#include "frontend/output.h"

namespace tarvex {

namespace {

void queueCommandsText(std::string_view commandsText, LineQueue& queue) {
    const std::string text = trimWhitespace(upperCased(commandsText));
    if (text.empty()) return;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            queue.push(trimWhitespace(std::string_view(text).substr(begin)));
            return;
        }
        queue.push(trimWhitespace(std::string_view(text).substr(begin, end - begin)));
        begin = end + 1;
    }
}

}  // namespace

FrontEnd::FrontEnd(std::string_view commandsText) {
    queueCommandsText(commandsText, *lineQueue);
    reader_ = std::make_unique<InputReader>(lineQueue);
}

// The reader thread keeps its own share of the queue, so it may outlive us safely.
FrontEnd::~FrontEnd() = default;

std::string FrontEnd::nextInputLine() {
    std::optional<std::string> taken = lineQueue->takeFront();
    if (!taken) {
        inputEnded_ = true;
        return {};
    }
    std::string line = trimWhitespace(*taken);
    logMessage("<-", line);
    return line;
}

void FrontEnd::replyText(std::string_view text) { replyLine(text); }

void FrontEnd::replyWithPrefix(std::string_view prefix, std::string_view text) {
    std::string line(prefix);
    line.append(text);
    replyLine(line);
}

void FrontEnd::replyMove(std::uint32_t x, std::uint32_t y) {
    replyLine(std::to_string(x) + "," + std::to_string(y));
}

void FrontEnd::replyMoveError(std::string_view text, std::uint32_t x, std::uint32_t y) {
    std::string line(text);
    line.append(std::to_string(x)).append(",").append(std::to_string(y)).append("]");
    replyLine(line);
}

void FrontEnd::replyTakebackError(std::uint32_t x, std::uint32_t y, std::uint32_t value) {
    replyLine("ERROR takeback move [" + std::to_string(x) + "," + std::to_string(y)
              + "] = " + std::to_string(value));
}

void FrontEnd::messageText(std::string_view text) { replyWithPrefix("MESSAGE ", text); }

void FrontEnd::messageNumber(std::string_view prefix, std::int32_t number) {
    std::string line("MESSAGE ");
    line.append(prefix).append(std::to_string(number));
    replyLine(line);
}

void FrontEnd::messageMove(std::string_view prefix, std::uint32_t x, std::uint32_t y) {
    std::string line("MESSAGE ");
    line.append(prefix).append(std::to_string(x)).append(",").append(std::to_string(y));
    replyLine(line);
}

void FrontEnd::messageScoreChange(std::string_view tag, std::string_view oldText, std::string_view newText) {
    std::string line("MESSAGE ");
    line.append(tag).append(oldText).append(" -> ").append(newText);
    replyLine(line);
}

}  // namespace tarvex
