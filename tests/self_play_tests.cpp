// Complete games of each engine program against itself through the protocol, at a
// short clock, on square boards of both common sizes and on a rectangle: every move must
// be legal and every game must end with a five or a full board.
#include <gtest/gtest.h>

#include <string>

#include "bench/self_play_game.h"

namespace tarvex::selfplay {
namespace {

using namespace std::chrono_literals;

struct Board {
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> opening;
};

// The first game starts on the empty board (BEGIN); the others from a short opening,
// which each engine receives in a BOARD block.
const Board BOARDS[] = {
    {15, 15, {}},
    {20, 20, {{10, 10}, {11, 9}}},
    {12, 17, {{6, 8}, {7, 8}, {5, 9}}},
};

void playEveryBoard(const std::string& program, GameRule rule) {
    for (const Board& board : BOARDS) {
        GameSettings settings;
        settings.enginePath = program;
        settings.rule = rule;
        settings.width = board.width;
        settings.height = board.height;
        settings.opening = board.opening;
        settings.infoLines = {"INFO TIMEOUT_TURN 30", "INFO TIMEOUT_MATCH 0"};
        settings.hashKib = 1024;
        const GameRecord record = playGame(settings);
        const std::string where = std::to_string(board.width) + "x" + std::to_string(board.height);
        EXPECT_TRUE(record.outcome == Outcome::BLACK_WINS || record.outcome == Outcome::WHITE_WINS
                    || record.outcome == Outcome::DRAW)
            << where << ": " << outcomeName(record.outcome) << ": " << record.detail;
        EXPECT_GT(record.moves.size(), board.opening.size()) << where;
    }
}

TEST(SelfPlay, FreeStyleGamesEndLegally) { playEveryBoard(TARVEX_ENGINE_F, GameRule::FREESTYLE); }
TEST(SelfPlay, StandardGamesEndLegally) { playEveryBoard(TARVEX_ENGINE_S, GameRule::STANDARD); }
TEST(SelfPlay, RenjuGamesEndLegally) { playEveryBoard(TARVEX_ENGINE_R, GameRule::RENJU); }

}  // namespace
}  // namespace tarvex::selfplay
