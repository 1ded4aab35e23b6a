/*
 * Splits the opening commands text into lines and queues each with an upper-cased form beside its
 * original, before the standard-input reader is started on the same shared queue. nextInputLine
 * takes lines off that queue and records both forms, and it marks the input as ended when the
 * queue yields nothing. nextCoordinateLine builds on nextInputLine to read "x,y" blocks. Every
 * reply writer formats one line and hands it to replyLine, so each reply is logged and written the
 * same way.
 */
#include "frontend/front_end.h"

#include <utility>

#include "common/log.h"
#include "common/text.h"
#include "frontend/output.h"

namespace tarvex {

namespace {

// Each line is queued with its original letter case beside it: upper-casing moves no
// byte, so both texts split at the same places.
void queueCommandsText(std::string_view commandsText, LineQueue& queue) {
    // The whole text is trimmed first, so a text of only whitespace queues nothing at all.
    const std::string original = trimWhitespace(commandsText);
    if (original.empty()) return;
    const auto pushPiece = [&](std::size_t begin, std::size_t length) {
        std::string piece = trimWhitespace(std::string_view(original).substr(begin, length));
        std::string text = upperCased(piece);
        queue.push(QueuedLine {std::move(text), std::move(piece)});
    };
    // Example "A\nB": find gives 1, so "A" is pushed and begin becomes 2; the next find gives npos
    // and "B" is pushed. A blank line between two commands is queued as an empty piece.
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = original.find('\n', begin);
        if (end == std::string::npos) {
            pushPiece(begin, std::string::npos);
            return;
        }
        pushPiece(begin, end - begin);
        begin = end + 1;
    }
}

}  // namespace

FrontEnd::FrontEnd(std::string_view commandsText) {
    // The opening commands are queued before the reader exists, so they wait in the queue ahead of
    // anything read from standard input.
    queueCommandsText(commandsText, *lineQueue);
    reader_ = std::make_unique<InputReader>(lineQueue);
}

// The reader thread keeps its own share of the queue, so it may outlive us safely.
// What the database learned since its last save is written now.
FrontEnd::~FrontEnd() {
    if (database == nullptr) return;
    const std::string error = database->saveIfConsistent();
    if (!error.empty()) replyText(error);
}

std::string FrontEnd::nextInputLine() {
    std::optional<QueuedLine> taken = lineQueue->takeFrontLine();
    // An empty result means input has ended; the original text is cleared so that a handler
    // reading a path does not reuse the previous line.
    if (!taken) {
        inputEnded_ = true;
        lastOriginalLine_.clear();
        return {};
    }
    std::string line = trimWhitespace(taken->text);
    lastOriginalLine_ = trimWhitespace(taken->original);
    logMessage("<-", line);
    return line;
}

FrontEnd::CoordinateLine FrontEnd::nextCoordinateLine() {
    const std::string line = nextInputLine();
    if (inputEnded()) return {CoordinateLine::ENDED};
    // Any line containing "DONE" anywhere ends the block, even one that also holds numbers.
    if (line.find("DONE") != std::string::npos) return {CoordinateLine::DONE};
    const std::vector<std::int64_t> numbers = splitNumbers(line, ",");
    // "3,4,5" or a lone "3" is MALFORMED; only exactly two numbers make a PAIR.
    if (numbers.size() != 2) return {CoordinateLine::MALFORMED};
    return {CoordinateLine::PAIR, numbers[0], numbers[1]};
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
