/*
 * Turns text drawings into positions on a fresh board and checks the move collectors against a
 * compact expectation notation. positionOf places walls first, then stones, and records lowercase
 * marks; everyColourForm and bothBlackSides make the colour variants it is called with. collect
 * runs the fixed colour form chosen by mover and engine colour, and checks it against the form
 * that picks its colour itself. expectCollected ties these together: it picks the rule's
 * expectation, builds each variant, checks the board, the words and their match.
 * matchesExpectation expands '|', '@candidates' and '@threats' into ordered groups whose members
 * may come in any order.
 */
#include "tests/collector_test_support.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "core/board/candidate_area.h"
#include "tests/board_check.h"

namespace tarvex::testing {
namespace {

// Splits on any whitespace; empty or all-space text gives no words.
std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// The class pair holds the own side's class in the low byte and the opponent's in the high byte,
// so the mover picks its byte.
std::uint32_t moverClassAt(const CollectorPosition& position, CellIndex cell) {
    const std::uint16_t pair = position.board->cellClasses[cell];
    return position.mover == OWN_STONE ? pair & 0xFF : pair >> 8;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

}  // namespace

// Stones go through playMove, so the board's own bookkeeping follows every placement. Marks are
// recorded as cells only and are not placed on the board.
CollectorPosition positionOf(const PositionSetup& setup) {
    CollectorPosition position;
    position.board = std::make_unique<Board>(setup.xBound, setup.yBound);
    Board& board = *position.board;
    board.selectBlackSide(setup.blackSide);
    const std::uint32_t whiteSide = setup.blackSide == OWN_STONE_BITS ? OPPONENT_STONE_BITS : OWN_STONE_BITS;
    // With exchangeColours set, 'X' stones belong to white and 'O' stones to black; otherwise 'X'
    // is black.
    const std::uint32_t xSide = setup.exchangeColours ? whiteSide : setup.blackSide;
    const std::uint32_t oSide = setup.exchangeColours ? setup.blackSide : whiteSide;

    // Two passes: the first places only walls and the second only stones and marks, so every wall
    // is on the board before any stone, wherever it is drawn.
    for (const char wanted : {'#', 'S'}) {
        std::uint32_t y = setup.firstRow;
        for (const std::string& row : setup.rows) {
            // Checked in both passes, so an oversized drawing throws before any stone is placed.
            // For example, a 6-row drawing from firstRow 3 on a 15-row board fills rows 3 to 8.
            if (row.size() > setup.xBound || y >= setup.yBound)
                throw std::invalid_argument("drawing larger than the board");
            for (std::uint32_t x = 0; x < row.size(); ++x) {
                const char c = row[x];
                const CellIndex cell = cellIndexOf(x, y);
                if (wanted == '#') {
                    if (c == '#') board.playMove(cell | WALL_BITS);
                } else if (c == 'X') {
                    board.playMove(cell | xSide);
                } else if (c == 'O') {
                    board.playMove(cell | oSide);
                } else if (c >= 'a' && c <= 'z') {
                    // Marks are recorded only in the second pass; a letter drawn twice keeps its
                    // last cell.
                    position.marks[c] = cell;
                } else if (c != '.' && c != '#') {
                    throw std::invalid_argument(std::string("unknown drawing character ") + c);
                }
            }
            ++y;
        }
    }
    // The mover is set from the drawing's letter after the colour exchange, and ownToMove follows
    // it, so the board and the position agree on whose turn it is.
    const std::uint32_t moverSide = setup.mover == 'X' ? xSide : oSide;
    position.mover = moverSide == OWN_STONE_BITS ? OWN_STONE : OPPONENT_STONE;
    position.moverIsBlack = moverSide == setup.blackSide;
    board.ownToMove = position.mover == OWN_STONE;
    return position;
}

// Four variants: without exchange, then with it, each with the engine as black and then the
// opponent as black.
std::vector<PositionSetup> everyColourForm(const PositionSetup& setup) {
    std::vector<PositionSetup> setups;
    for (const bool exchange : {false, true}) {
        for (const std::uint32_t blackSide : {OWN_STONE_BITS, OPPONENT_STONE_BITS}) {
            PositionSetup variant = setup;
            variant.exchangeColours = exchange;
            variant.blackSide = blackSide;
            setups.push_back(variant);
        }
    }
    return setups;
}

// Keeps the setup's exchangeColours, so the drawing's letters keep their colours and only the
// engine's colour changes.
std::vector<PositionSetup> bothBlackSides(const PositionSetup& setup) {
    std::vector<PositionSetup> setups;
    for (const std::uint32_t blackSide : {OWN_STONE_BITS, OPPONENT_STONE_BITS}) {
        PositionSetup variant = setup;
        variant.blackSide = blackSide;
        setups.push_back(variant);
    }
    return setups;
}

std::string formName(const CollectorPosition& position) {
    return std::string(position.board->blackSide == OWN_STONE_BITS ? "engine black, " : "opponent black, ") +
           (position.mover == OWN_STONE ? "engine" : "opponent") + " (" + (position.moverIsBlack ? "black" : "white") +
           ") to move";
}

// Each table lists the collector that picks its colour form from the position first, then the four
// fixed forms that collect uses by name.
const CollectorForms FORCED_COLLECTORS = {
    &Board::collectForcedMoves,
    &Board::collectForcedMovesOwnBlack,
    &Board::collectForcedMovesOwnWhite,
    &Board::collectForcedMovesOpponentWhite,
    &Board::collectForcedMovesOpponentBlack,
};
const CollectorForms ATTACK_COLLECTORS = {
    &Board::collectAttackMoves,
    &Board::collectAttackMovesOwnBlack,
    &Board::collectAttackMovesOwnWhite,
    &Board::collectAttackMovesOpponentWhite,
    &Board::collectAttackMovesOpponentBlack,
};
const CollectorForms QUIET_COLLECTORS = {
    &Board::collectQuietMoves,
    &Board::collectQuietMovesOwnBlack,
    &Board::collectQuietMovesOwnWhite,
    &Board::collectQuietMovesOpponentWhite,
    &Board::collectQuietMovesOpponentBlack,
};

// Picks the fixed form from the mover and the engine's colour. Engine to move as black uses
// ownBlack; opponent to move while the engine is black uses opponentWhite.
std::vector<std::uint32_t> collect(const CollectorPosition& position, const CollectorForms& forms) {
    const Board& board = *position.board;
    const bool engineBlack = board.blackSide == OWN_STONE_BITS;
    const Collector named = position.mover == OWN_STONE ? (engineBlack ? forms.ownBlack : forms.ownWhite)
                                                        : (engineBlack ? forms.opponentWhite : forms.opponentBlack);
    std::vector<ScoredMove> list(MOVE_LIST_CAPACITY);
    std::vector<std::uint32_t> words;
    for (const ScoredMove* move = list.data(); move != (board.*named)(list.data(), list.data() + list.size()); ++move)
        words.push_back(move->move);

    // The position-chosen form writes into its own range of the same size. Any difference is
    // reported here, but the named form's words are returned either way.
    std::vector<ScoredMove> chosen(MOVE_LIST_CAPACITY);
    const ScoredMove* const end = (board.*forms.byPosition)(chosen.data(), chosen.data() + chosen.size());
    std::vector<std::uint32_t> chosenWords;
    for (const ScoredMove* move = chosen.data(); move != end; ++move) chosenWords.push_back(move->move);
    EXPECT_EQ(chosenWords, words) << "the form chosen by the position differs from the named form";
    return words;
}

::testing::AssertionResult wordsAreMoves(const CollectorPosition& position, const std::vector<std::uint32_t>& words) {
    const Board& board = *position.board;
    // Returns at the first word that is off the board, on an occupied cell, or carrying a side
    // other than the mover's.
    for (const std::uint32_t word : words) {
        const CellIndex cell = moveCell(word);
        if (!board.isOnBoard(cellX(cell), cellY(cell)))
            return ::testing::AssertionFailure() << describeWord(position, word) << " is off the board";
        if (board.cellAt[cell] != EMPTY_CELL)
            return ::testing::AssertionFailure() << describeWord(position, word) << " is not empty";
        if ((word & MOVE_SIDE_MASK) != std::uint32_t{position.mover} << MOVE_SIDE_SHIFT)
            return ::testing::AssertionFailure() << describeWord(position, word) << " has not the mover's side";
    }
    return ::testing::AssertionSuccess();
}

// A marked cell shows as its letter; any other cell shows as "x,y".
std::string describeWord(const CollectorPosition& position, std::uint32_t word) {
    const CellIndex cell = moveCell(word);
    std::string text;
    for (const auto& [mark, markedCell] : position.marks) {
        if (markedCell == cell) text = std::string(1, mark);
    }
    if (text.empty()) text = std::to_string(cellX(cell)) + "," + std::to_string(cellY(cell));
    // Suffixes are tried in order: five-point bit '!', then any bit at or above THREAT_KEY_SHIFT
    // '*', then a nonzero direction in bits 12-13 as '/n'. A word with only direction 3 at mark d
    // reads "d/3".
    if (word & FIVE_POINT_BIT) {
        text += "!";
    } else if (word >> THREAT_KEY_SHIFT) {
        text += "*";
    } else if (const std::uint32_t direction = (word >> 12) & 3; direction != 0) {
        text += '/';
        text += static_cast<char>('0' + direction);
    }
    return text;
}

::testing::AssertionResult matchesExpectation(const CollectorPosition& position,
                                              const std::vector<std::uint32_t>& words, const std::string& expected) {
    std::vector<std::string> actual;
    for (const std::uint32_t word : words) actual.push_back(describeWord(position, word));

    // Starts with one group, so plain words before any '|' have a group to join.
    std::vector<std::vector<std::string>> groups(1);
    for (const std::string& word : splitWords(expected)) {
        if (word == "|") {
            groups.emplace_back();
        } else if (word.starts_with("@candidates")) {
            const std::string left = word.substr(std::string("@candidates").size());
            for (const CellIndex cell : fallbackCellsOf(position)) {
                const std::string text =
                    describeWord(position, cell | std::uint32_t{position.mover} << MOVE_SIDE_SHIFT);
                if (!left.empty() && text.size() == 1 && left.find(text[0]) != std::string::npos) continue;
                groups.emplace_back(1, text);
            }
            // A fresh group after the cells keeps the words that follow from joining the last
            // cell's group.
            groups.emplace_back();
        } else if (word == "@threats") {
            const Board& board = *position.board;
            const ThreatList& list =
                position.mover == OWN_STONE ? board.current->ownThreats : board.current->opponentThreats;
            for (std::uint64_t i = 0; i < list.count; ++i) {
                if (moverClassAt(position, threatCell(list.entries[i])) != CLASS_FORBIDDEN)
                    groups.back().push_back(describeWord(position, list.entries[i]));
            }
        } else {
            groups.back().push_back(word);
        }
    }
    const auto failure = [&]() {
        return ::testing::AssertionFailure() << formName(position) << ": got \"" << joined(actual) << "\", expected \""
                                             << expected << "\"";
    };
    // Each group is compared as a sorted multiset with the next equal-length slice of the actual
    // words. "a* | b* c*" accepts a*, c*, b* but not b*, a*, c*. Empty groups use up nothing, so
    // an empty expectation passes only with no words at all.
    std::size_t next = 0;
    for (std::vector<std::string>& group : groups) {
        if (next + group.size() > actual.size()) return failure();
        std::vector<std::string> got(actual.begin() + static_cast<std::ptrdiff_t>(next),
                                     actual.begin() + static_cast<std::ptrdiff_t>(next + group.size()));
        std::sort(got.begin(), got.end());
        std::sort(group.begin(), group.end());
        if (got != group) return failure();
        next += group.size();
    }
    // Words left over after the last group also fail.
    if (next != actual.size()) return failure();
    return ::testing::AssertionSuccess();
}

void expectCollected(const CollectorForms& forms, const CollectorCase& collectorCase) {
    SCOPED_TRACE(collectorCase.name);
    // Freestyle's expectation is the default, and the Renju or standard build replaces it with its
    // own.
    const char* expected = collectorCase.freestyle;
    if constexpr (BUILD_RULE == RULE_RENJU) expected = collectorCase.renju;
    if constexpr (BUILD_RULE == RULE_STANDARD) expected = collectorCase.standard;
    // A null expectation skips the case under that rule.
    if (expected == nullptr) return;
    PositionSetup setup;
    setup.rows = collectorCase.rows;
    setup.mover = collectorCase.mover;
    setup.firstRow = collectorCase.firstRow;
    // Outside Renju every case runs in all four colour forms. In Renju only cases marked
    // colour-blind do; the others keep the drawing's colours and vary only the engine's side.
    const bool allForms = BUILD_RULE != RULE_RENJU || collectorCase.renjuColourBlind;
    for (const PositionSetup& variant : allForms ? everyColourForm(setup) : bothBlackSides(setup)) {
        const CollectorPosition position = positionOf(variant);
        // A board that fails checkBoard stops the case before any collector runs on it.
        ASSERT_TRUE(checkBoard(*position.board));
        const std::vector<std::uint32_t> words = collect(position, forms);
        EXPECT_TRUE(wordsAreMoves(position, words));
        EXPECT_TRUE(matchesExpectation(position, words, expected));
    }
}

// Walks x in the outer loop and y in the inner, so cells come column by column. Only empty cells
// inside the candidate area are kept.
std::vector<CellIndex> candidateCellsOf(const Board& board) {
    std::vector<CellIndex> cells;
    for (std::uint32_t x = 0; x < board.xBound; ++x) {
        for (std::uint32_t y = 0; y < board.yBound; ++y) {
            if (board.cellAt[cellIndexOf(x, y)] == EMPTY_CELL && isCandidate(board.current->candidateRows, x, y))
                cells.push_back(cellIndexOf(x, y));
        }
    }
    return cells;
}

std::vector<CellIndex> fallbackCellsOf(const CollectorPosition& position) {
    const Board& board = *position.board;
    // An empty board has only its centre, halves rounded down: 12 x 7 gives (6, 3).
    if (board.moveCount == 0) return {cellIndexOf(board.xBound / 2, board.yBound / 2)};
    std::vector<CellIndex> cells;
    for (const CellIndex cell : candidateCellsOf(board)) {
        // Drops the cells whose class for the mover is CLASS_FORBIDDEN.
        if (moverClassAt(position, cell) != CLASS_FORBIDDEN) cells.push_back(cell);
    }
    return cells;
}

std::vector<CellIndex> cellsOf(const std::vector<std::uint32_t>& words) {
    std::vector<CellIndex> cells;
    for (const std::uint32_t word : words) cells.push_back(moveCell(word));
    return cells;
}

}  // namespace tarvex::testing
