// One game of an engine program against itself through the protocol: two engine
// processes take turns, every move is checked against a board of our own (and, in
// Renju, against the forbidden cells a third engine process reports for black), and the
// game ends with a five, a full board or a failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex::selfplay {

enum class GameRule { FREESTYLE, STANDARD, RENJU };

struct GameSettings {
    std::string enginePath;
    GameRule rule = GameRule::FREESTYLE;
    std::uint32_t width = 15;   // x bound
    std::uint32_t height = 15;  // y bound
    // Settings sent to both engines after the board size, e.g. "INFO TIMEOUT_TURN 100".
    std::vector<std::string> infoLines;
    // Moves slower than this count as time overruns; 0: none is measured.
    std::chrono::milliseconds turnLimit {0};
    // An engine that answers nothing for this long has hung.
    std::chrono::milliseconds replyTimeout {60'000};
    // Stones played before the engines take over, black first; given to each engine in
    // a BOARD block at its first turn. Empty: the first engine begins with BEGIN.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> opening;
    std::uint32_t hashKib = 4096;
    // Folder the engines run in (their logs go there); empty: a fresh one per engine.
    std::string workFolder;
};

enum class Outcome { BLACK_WINS, WHITE_WINS, DRAW, ILLEGAL_MOVE, ENGINE_FAILED, PROTOCOL_ERROR };

const char* outcomeName(Outcome outcome);

struct GameRecord {
    Outcome outcome = Outcome::DRAW;
    std::string detail;  // what went wrong, for the failures
    std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;  // black first, opening included
    std::uint32_t timeOverruns = 0;
    std::chrono::milliseconds slowestMove {0};
    std::chrono::milliseconds totalThinking {0};
};

GameRecord playGame(const GameSettings& settings);

}  // namespace tarvex::selfplay
