// The board-block reader takes any lines a manager sends after "YXBOARD": none may crash
// it, it must place exactly the stones and walls its rules accept, the owner of the first
// stone line plays black, and the result (a five on the board or not, the position key)
// must not depend on the order of the accepted lines.
//
// Input: the first two bytes pick the board's bounds (5 to 20); the rest are the block's
// lines, split at line feeds. A "DONE" line always follows them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "core/board/combination_table.h"
#include "core/search/search_history.h"
#include "core/search/searcher_pool.h"
#include "frontend/front_end.h"

namespace {

using namespace tarvex;

FrontEnd& frontEnd() {
    static FrontEnd* const instance = [] {
        // Replies are not judged here; the reader's replies would only fill the output.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        fillCombinationTable();
        searcherPool.rebuildSearchers(1, 1);
        return new FrontEnd();
    }();
    return *instance;
}

// Reads one block of lines into the root Board, as "YXBOARD" does.
void readBlock(FrontEnd& front, const std::vector<std::string>& lines) {
    // A queue of its own, so lines a block left unread never reach the next input.
    front.lineQueue = std::make_shared<LineQueue>();
    for (const std::string& line : lines) front.lineQueue->push(line);
    front.lineQueue->push("DONE");
    front.dispatch(CommandId::YXBOARD, "YXBOARD", "");
}

struct Expected {
    std::vector<std::uint32_t> cells = std::vector<std::uint32_t>(32 * 32, 0);
    std::vector<std::string> accepted;  // the lines that placed something, in order
    std::uint32_t blackSide = OWN_STONE_BITS;
};

// The reader's rules, written out independently: three numbers per line, who 1 and 2 a
// stone and 3 a wall on an empty board cell, any other who or any other line ends the
// block; the first stone line, placed or not, decides the black side.
Expected expectedBlock(const std::vector<std::string>& lines, std::uint32_t width, std::uint32_t height) {
    Expected expected;
    bool noStoneYet = true;
    for (const std::string& raw : lines) {
        const std::string line = trimWhitespace(raw);
        if (line.find("DONE") != std::string::npos) break;
        const std::vector<std::int64_t> numbers = splitNumbers(line, ",");
        if (numbers.size() != 3) break;
        const std::int64_t who = numbers[2];
        if (who < 1 || who > 3) break;
        if (who != 3 && noStoneYet) {
            expected.blackSide = who == 1 ? OWN_STONE_BITS : OPPONENT_STONE_BITS;
            noStoneYet = false;
        }
        const auto x = static_cast<std::uint32_t>(numbers[0]);
        const auto y = static_cast<std::uint32_t>(numbers[1]);
        if (x >= width || y >= height || expected.cells[x * 32 + y] != 0) continue;
        expected.cells[x * 32 + y] = static_cast<std::uint32_t>(who) << 10;
        expected.accepted.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(who));
    }
    return expected;
}

bool fiveStands(const Board& board) {
    return board.current->ownClassCount[CLASS_FIVE_MADE] > 0 || board.current->opponentClassCount[CLASS_FIVE_MADE] > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    FrontEnd& front = frontEnd();
    const std::uint32_t width = MIN_BOARD_SIZE + data[0] % (MAX_BOARD_SIZE - MIN_BOARD_SIZE + 1);
    const std::uint32_t height = MIN_BOARD_SIZE + data[1] % (MAX_BOARD_SIZE - MIN_BOARD_SIZE + 1);
    front.resizeBoard(width, height, false);

    // Lines as the input reader queues them: upper-cased, empty ones dropped.
    std::vector<std::string> lines(1);
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(static_cast<char>(data[i]));
        }
    }
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    for (std::string& line : lines) upperCaseInPlace(line);

    readBlock(front, lines);
    const Expected expected = expectedBlock(lines, width, height);
    const Board& board = *front.board;
    for (std::uint32_t cell = 0; cell < 32 * 32; ++cell) {
        const bool onBoard = (cell >> 5) < width && (cell & 31) < height;
        if (onBoard && board.cellAt[cell] != expected.cells[cell]) std::abort();
    }
    if (board.blackSide != expected.blackSide) std::abort();

    // The same stones and walls in reverse: the same five status and the same key. The
    // first stone line chose black (which decides a Renju overline) even if it placed
    // nothing, so an off-board stone line of black's owner goes first.
    std::vector<std::string> reordered(expected.accepted.rbegin(), expected.accepted.rend());
    const char* blackOwner = expected.blackSide == OWN_STONE_BITS ? "1" : "2";
    reordered.insert(reordered.begin(), std::to_string(width) + ",0," + blackOwner);
    const bool five = fiveStands(board);
    const std::uint64_t key = board.current->key;
    readBlock(front, reordered);
    if (fiveStands(*front.board) != five || front.board->current->key != key) std::abort();
    return 0;
}
