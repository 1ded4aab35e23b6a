// Positions and expectations for the move collector tests.
//
// A position is drawn as rows of text, one string per y (from `firstRow` on), one
// character per x: 'X' a black stone, 'O' a white stone, '#' a wall, '.' an empty cell
// and a lower-case letter an empty cell the test names. It is set up once with the
// engine as black and once with the opponent as black, so that each side to move runs
// through two colour forms; with the colours exchanged ('X' white, 'O' black) the other
// two forms run on the same drawing.
//
// A collected list is described word by word: the cell's letter (or "x,y" for a cell the
// drawing does not name) followed by "!" for a five point's entry word (bit 31), "*" for
// another entry or key-point word (threat fields above bit 13), or "/d" for a walk word along
// Direction d other than DIR_X (a walk word along DIR_X is a plain cell word). An
// expectation is such words in groups separated by " | ": the groups come in order, the
// words inside a group in any order (the order there follows the history of the
// ThreatLists). "@candidates" stands for the cell words of the candidate fallback, in
// order: the empty cells of the candidate area, x ascending and y within x, but those
// the mover may not play (the centre alone on a board without moves); "@candidates-kl"
// the same without the cells marked k and l. "@threats" stands for the entries of the
// mover's ThreatList on cells it may play, in any order.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/board/board.h"
#include "core/movegen/move_collectors.h"

namespace tarvex::testing {

struct CollectorPosition {
    std::unique_ptr<Board> board;
    std::map<char, CellIndex> marks;
    CellState mover;  // the side to move
    bool moverIsBlack;

    CellIndex cell(char mark) const { return marks.at(mark); }
};

struct PositionSetup {
    std::vector<std::string> rows;
    char mover = 'X';              // the drawing's stones of the side to move
    std::uint32_t blackSide = OWN_STONE_BITS;
    bool exchangeColours = false;  // 'X' plays white and 'O' black
    std::uint32_t firstRow = 0;
    std::uint32_t xBound = 15;
    std::uint32_t yBound = 15;
};

// Walls first, then the stones row by row, all through Board::playMove; then the side to
// move is set.
CollectorPosition positionOf(const PositionSetup& setup);

// The four ways to set up one drawing: both black sides, colours as drawn and exchanged.
std::vector<PositionSetup> everyColourForm(const PositionSetup& setup);
// The two black sides, colours as drawn.
std::vector<PositionSetup> bothBlackSides(const PositionSetup& setup);

// "engine black, black to move" and the like, for failure messages.
std::string formName(const CollectorPosition& position);

using Collector = ScoredMove* (Board::*)(ScoredMove*, ScoredMove*) const;

struct CollectorForms {
    Collector byPosition;  // the form chosen by the side to move and the black side
    Collector ownBlack;
    Collector ownWhite;
    Collector opponentWhite;
    Collector opponentBlack;
};

extern const CollectorForms FORCED_COLLECTORS;
extern const CollectorForms ATTACK_COLLECTORS;
extern const CollectorForms QUIET_COLLECTORS;

// Runs the named colour form that the position calls for into a list of
// MOVE_LIST_CAPACITY, checks that the form chosen by the position writes the same, and
// returns the words.
std::vector<std::uint32_t> collect(const CollectorPosition& position, const CollectorForms& forms);

// Every word names an empty board cell and carries the mover's side.
::testing::AssertionResult wordsAreMoves(const CollectorPosition& position, const std::vector<std::uint32_t>& words);

std::string describeWord(const CollectorPosition& position, std::uint32_t word);

// The words against an expectation in the notation above.
::testing::AssertionResult matchesExpectation(const CollectorPosition& position,
                                              const std::vector<std::uint32_t>& words, const std::string& expected);

// One drawing and what a collector should write for it. 'X' plays black and 'O' white as
// drawn. In the Renju build the case runs with both black sides, and with the colours
// exchanged too when `renjuColourBlind`; the free-style and standard builds always run
// all four set-ups, since colours mean nothing there. nullptr: not run in that build.
struct CollectorCase {
    const char* name;
    std::uint32_t firstRow;
    std::vector<std::string> rows;
    char mover;
    const char* renju;
    bool renjuColourBlind;
    const char* freestyle;
    const char* standard;
};

// Sets up each variant, checks the Board, collects with the forms and compares.
void expectCollected(const CollectorForms& forms, const CollectorCase& collectorCase);

// The empty cells of the candidate area, x ascending and y within x, as cells.
std::vector<CellIndex> candidateCellsOf(const Board& board);

// The candidate cells the mover may play, or the centre on a board without moves.
std::vector<CellIndex> fallbackCellsOf(const CollectorPosition& position);

std::vector<CellIndex> cellsOf(const std::vector<std::uint32_t>& words);

}  // namespace tarvex::testing
