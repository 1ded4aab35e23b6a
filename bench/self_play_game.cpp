/*
 * Plays one game between two processes of the same engine program over their line protocol, using
 * ChildProgram for each process. play() runs the game and then finishes each process. run() starts
 * both engines, plus a referee process for Renju, and sends the opening through accept(). It then
 * alternates sendTurn() and readMove() until accept() finds a five or a full board. Every move is
 * judged on the private Grid, so legality and the result never rest on what the engines report.
 * The first failure met becomes the record's outcome and detail.
 */
#include "bench/self_play_game.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "support/child_program.h"

namespace tarvex::selfplay {

namespace {

using Clock = std::chrono::steady_clock;
using test::ChildProgram;
using Move = std::pair<std::uint32_t, std::uint32_t>;

// Cell values of Grid. Black always moves first, so even move indices are BLACK.
constexpr int EMPTY = 0;
constexpr int BLACK = 1;
constexpr int WHITE = 2;

// Our own record of the game, to judge every move independently of the engines.
class Grid {
public:
    // All cells start EMPTY, and stones_ counts placements so that isFull() needs no scan.
    Grid(std::uint32_t width, std::uint32_t height) : width_(width), height_(height), cells_(width * height, EMPTY) {}

    // Bounds are checked before index() is used, so an off-board move never reads cells_; unsigned
    // coordinates cannot be negative.
    bool isFree(Move move) const {
        return move.first < width_ && move.second < height_ && cells_[index(move)] == EMPTY;
    }
    // Callers check isFree() first; stones_ counts calls, so isFull() relies on each cell being
    // placed once.
    void place(Move move, int colour) {
        cells_[index(move)] = colour;
        ++stones_;
    }
    bool isFull() const { return stones_ == cells_.size(); }

    // Whether the stone just placed at `move` wins: five or more in free-style, exactly
    // five in standard, and in Renju exactly five for black, five or more for white.
    bool wins(Move move, int colour, GameRule rule) const {
        // Four lines through the stone: horizontal, vertical and both diagonals, each walked in
        // both directions by the sum below.
        static constexpr int STEPS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        for (const auto& step : STEPS) {
            // Example: two same-coloured stones on one side and three on the other give a run of
            // 6. That wins in free-style and for white in Renju, but not in standard or for black
            // in Renju.
            const int run = 1 + count(move, colour, step[0], step[1]) + count(move, colour, -step[0], -step[1]);
            const bool exactOnly = rule == GameRule::STANDARD || (rule == GameRule::RENJU && colour == BLACK);
            // Returns at the first matching direction, so an overline in one direction does not
            // hide an exact five in another.
            if (exactOnly ? run == 5 : run >= 5) return true;
        }
        return false;
    }

private:
    // Row-major: y selects the row of width_ cells.
    std::size_t index(Move move) const { return move.second * width_ + move.first; }

    // Walks outward from the neighbour in (dx, dy) until it leaves the board or meets a cell of
    // another colour. It works in signed ints because dx and dy can be -1.
    int count(Move move, int colour, int dx, int dy) const {
        int run = 0;
        for (int x = static_cast<int>(move.first) + dx, y = static_cast<int>(move.second) + dy;
             x >= 0 && y >= 0 && x < static_cast<int>(width_) && y < static_cast<int>(height_)
             && cells_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)] == colour;
             x += dx, y += dy) {
            ++run;
        }
        return run;
    }

    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<int> cells_;
    std::size_t stones_ = 0;
};

// Coordinates as "x,y", the form parseMove() reads back.
std::string moveText(Move move) { return std::to_string(move.first) + "," + std::to_string(move.second); }

// Accepts only "digits,digits"; for example, "7,11" gives (7, 11). Spaces, signs and a second
// comma all fail. Once a part reaches 1000, a further digit fails, so "1234" passes and "12345" is
// rejected, which keeps each part within uint32. Off-board values are left to Grid::isFree().
std::optional<Move> parseMove(std::string_view line) {
    const std::size_t comma = line.find(',');
    // Rejects a line with no comma, an empty x or an empty y.
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == line.size()) return std::nullopt;
    std::uint64_t parts[2] = {0, 0};
    std::size_t part = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i == comma) {
            part = 1;
        } else if (line[i] >= '0' && line[i] <= '9' && parts[part] < 1000) {
            parts[part] = parts[part] * 10 + static_cast<std::uint64_t>(line[i] - '0');
        } else {
            return std::nullopt;
        }
    }
    return Move {static_cast<std::uint32_t>(parts[0]), static_cast<std::uint32_t>(parts[1])};
}

// substr clamps, so a line shorter than the prefix simply compares unequal.
bool beginsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

struct Failure {
    Outcome outcome;
    std::string detail;
};

// Why an engine gave no line: it ended, or it hung (and has now been ended).
std::string silenceOf(ChildProgram& engine, const char* who) {
    const std::optional<int> code = engine.waitExit(std::chrono::milliseconds(1));
    std::string text = std::string(who) + (code ? " exited with code " + std::to_string(*code) : " gave no reply in time");
    const std::string errors = engine.standardError();
    if (!errors.empty()) text += "; stderr: " + errors.substr(0, 2000);
    return text;
}

// settings_ is held by reference, so the GameSettings must outlive the Game; playGame() keeps it
// alive for the whole call.
class Game {
public:
    explicit Game(const GameSettings& settings) : settings_(settings), grid_(settings.width, settings.height) {}

    // If run() fails, no process is finished. Otherwise black, white and then the referee are
    // finished in order, and the calls stop at the first failure. A failure overrides a result
    // already set, so a won game whose engine then exits with a nonzero code is recorded as
    // ENGINE_FAILED.
    GameRecord play() {
        std::optional<Failure> failure = run();
        for (std::size_t side = 0; side < engines_.size(); ++side) {
            if (!failure) failure = finish(*engines_[side], side == 0 ? "black engine" : "white engine");
        }
        if (referee_ && !failure) failure = finish(*referee_, "referee");
        if (failure) {
            record_.outcome = failure->outcome;
            record_.detail = failure->detail;
        }
        // record_ is moved out, so play() is meant to be called once per Game.
        return std::move(record_);
    }

private:
    std::vector<std::string> engineWords() const {
        return {settings_.enginePath, "HASH_SIZE", std::to_string(settings_.hashKib)};
    }

    // Both engines, and the Renju referee, are started and set up before any opening move is
    // checked. Each step returns its failure at once.
    std::optional<Failure> run() {
        for (auto& engine : engines_) {
            engine = std::make_unique<ChildProgram>(engineWords(), settings_.workFolder);
            if (auto failure = setUp(*engine)) return failure;
        }
        // Only Renju gets a referee; accept() tests referee_ rather than the rule.
        if (settings_.rule == GameRule::RENJU) {
            referee_ = std::make_unique<ChildProgram>(engineWords(), settings_.workFolder);
            if (auto failure = setUp(*referee_)) return failure;
        }
        // Opening stones pass the same checks as engine moves, and an opening that completes a
        // five or fills the board ends the game before any engine moves.
        for (const Move& move : settings_.opening) {
            if (auto failure = accept(move)) return failure;
            if (over_) return std::nullopt;
        }
        while (!over_) {
            // Parity of all moves so far picks the mover; for example, a 3-stone opening makes
            // white move first.
            const std::size_t side = record_.moves.size() % 2;  // 0: black to move
            const auto started = Clock::now();
            if (!sendTurn(side)) return Failure {Outcome::ENGINE_FAILED, silenceOf(*engines_[side], "mover")};
            const auto reply = readMove(*engines_[side]);
            if (!reply) return reply.error();
            // Measured time covers writing the turn as well as reading the reply.
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            record_.totalThinking += took;
            record_.slowestMove = std::max(record_.slowestMove, took);
            // A zero turnLimit disables overrun counting.
            if (settings_.turnLimit.count() > 0 && took > settings_.turnLimit) ++record_.timeOverruns;
            if (auto failure = accept(reply.value())) return failure;
        }
        return std::nullopt;
    }

    // A square board is sent as "START n"; otherwise, for example, 20 by 15 is sent as "RECTSTART
    // 20,15". Only an exact "OK" is accepted. infoLines are then written without checking the
    // writes or waiting for replies.
    std::optional<Failure> setUp(ChildProgram& engine) {
        const std::string size = settings_.width == settings_.height
                                     ? "START " + std::to_string(settings_.width)
                                     : "RECTSTART " + std::to_string(settings_.width) + "," + std::to_string(settings_.height);
        if (!engine.writeLine(size)) return Failure {Outcome::ENGINE_FAILED, silenceOf(engine, "engine")};
        const auto answer = engine.readLine(settings_.replyTimeout);
        if (!answer) return Failure {Outcome::ENGINE_FAILED, silenceOf(engine, "engine")};
        if (*answer != "OK") return Failure {Outcome::PROTOCOL_ERROR, size + " answered " + *answer};
        for (const std::string& line : settings_.infoLines) engine.writeLine(line);
        return std::nullopt;
    }

    // The first turn of each engine hands it the game so far; later turns give only the
    // other side's last move.
    bool sendTurn(std::size_t side) {
        ChildProgram& engine = *engines_[side];
        if (informed_[side]) return engine.writeLine("TURN " + moveText(record_.moves.back()));
        informed_[side] = true;
        if (record_.moves.empty()) return engine.writeLine("BEGIN");
        engine.writeLine("BOARD");
        for (std::size_t i = 0; i < record_.moves.size(); ++i)
            engine.writeLine(moveText(record_.moves[i]) + (i % 2 == side ? ",1" : ",2"));
        return engine.writeLine("DONE");
    }

    // Holds either a move or the failure that replaced it; it tests true only when a move is
    // present.
    struct MoveReply {
        std::optional<Move> move;
        Failure failure;
        explicit operator bool() const { return move.has_value(); }
        Move value() const { return *move; }
        Failure error() const { return failure; }
    };

    // Progress and search-info messages may come first; any other line is a fault.
    MoveReply readMove(ChildProgram& engine) {
        const auto deadline = Clock::now() + settings_.replyTimeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            const auto line = engine.readLine(std::max(left, std::chrono::milliseconds(1)));
            if (!line) return {std::nullopt, {Outcome::ENGINE_FAILED, silenceOf(engine, "mover")}};
            if (beginsWith(*line, "MESSAGE")) {
                if (line->find("IN SEARCH MODE") != std::string::npos)
                    return {std::nullopt, {Outcome::PROTOCOL_ERROR, "refused: " + *line}};
                continue;
            }
            if (const auto move = parseMove(*line)) return {move, {}};
            return {std::nullopt, {Outcome::PROTOCOL_ERROR, "unexpected line: " + *line}};
        }
    }

    // The colour follows move parity. The referee is asked only about a black move that does not
    // itself make a winning five, so a winning move is never refused. It is asked before the stone
    // is placed, so its answer describes the position the move is played into.
    std::optional<Failure> accept(Move move) {
        const int colour = record_.moves.size() % 2 == 0 ? BLACK : WHITE;
        const std::string where = "move " + std::to_string(record_.moves.size() + 1) + " at " + moveText(move);
        if (!grid_.isFree(move)) return Failure {Outcome::ILLEGAL_MOVE, where + " is off the board or taken"};
        if (referee_ && colour == BLACK && !grid_.wins(move, colour, settings_.rule)) {
            const auto forbidden = forbiddenCells();
            if (!forbidden) return Failure {Outcome::ENGINE_FAILED, silenceOf(*referee_, "referee")};
            for (const Move& cell : *forbidden) {
                if (cell == move) return Failure {Outcome::ILLEGAL_MOVE, where + " is forbidden for black"};
            }
        }
        grid_.place(move, colour);
        record_.moves.push_back(move);
        // The win is tested before the full board, so a five on the last free cell is a win, not a
        // draw.
        if (grid_.wins(move, colour, settings_.rule)) {
            over_ = true;
            record_.outcome = colour == BLACK ? Outcome::BLACK_WINS : Outcome::WHITE_WINS;
        } else if (grid_.isFull()) {
            over_ = true;
            record_.outcome = Outcome::DRAW;
        }
        return std::nullopt;
    }

    // Black's forbidden cells in the present position, as the referee engine sees them.
    std::optional<std::vector<Move>> forbiddenCells() {
        ChildProgram& referee = *referee_;
        referee.writeLine("YXBOARD");
        for (std::size_t i = 0; i < record_.moves.size(); ++i)
            referee.writeLine(moveText(record_.moves[i]) + (i % 2 == 0 ? ",1" : ",2"));
        referee.writeLine("DONE");
        referee.writeLine("YXSHOWFORBID");
        const auto line = referee.readLine(settings_.replyTimeout);
        if (!line || !beginsWith(*line, "FORBID ") || line->back() != '.') return std::nullopt;
        std::vector<Move> cells;
        const std::string digits = line->substr(7, line->size() - 8);
        // Each group is two digits of x and two of y; an incomplete group at the end is skipped.
        for (std::size_t i = 0; i + 4 <= digits.size(); i += 4)
            cells.emplace_back(std::stoul(digits.substr(i, 2)), std::stoul(digits.substr(i + 2, 2)));
        return cells;
    }

    // The engine that played the last move must see the same result; every engine must
    // then end cleanly.
    std::optional<Failure> finish(ChildProgram& engine, const char* who) {
        if (over_ && &engine == lastMover()) {
            engine.writeLine("YXRESULT");
            const auto line = engine.readUntil("MESSAGE RESULT", settings_.replyTimeout);
            // over_ is set only by a win or a full board, so any outcome other than a win here is
            // a draw.
            const char* expected = record_.outcome == Outcome::BLACK_WINS   ? "MESSAGE RESULT BLACK"
                                   : record_.outcome == Outcome::WHITE_WINS ? "MESSAGE RESULT WHITE"
                                                                            : "MESSAGE RESULT DRAW";
            if (!line) return Failure {Outcome::ENGINE_FAILED, silenceOf(engine, who)};
            if (*line != expected) return Failure {Outcome::PROTOCOL_ERROR, std::string(who) + " says " + *line};
        }
        engine.writeLine("END");
        const std::optional<int> code = engine.waitExit(settings_.replyTimeout);
        // An empty optional compares unequal to 0, so a process still running after the timeout
        // also fails.
        if (code != 0) return Failure {Outcome::ENGINE_FAILED, silenceOf(engine, who)};
        return std::nullopt;
    }

    // The engine that placed the last stone itself; none when the opening ended the game.
    const ChildProgram* lastMover() const {
        if (record_.moves.size() <= settings_.opening.size()) return nullptr;
        return engines_[(record_.moves.size() - 1) % 2].get();
    }

    const GameSettings& settings_;
    Grid grid_;
    GameRecord record_;
    bool over_ = false;
    std::array<std::unique_ptr<ChildProgram>, 2> engines_;  // black, white
    // Whether each side has already had the game so far, which selects between BOARD/BEGIN and
    // TURN.
    std::array<bool, 2> informed_ {false, false};
    std::unique_ptr<ChildProgram> referee_;
};

}  // namespace

// "?" covers values outside the listed enumerators.
const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::BLACK_WINS: return "black wins";
        case Outcome::WHITE_WINS: return "white wins";
        case Outcome::DRAW: return "draw";
        case Outcome::ILLEGAL_MOVE: return "illegal move";
        case Outcome::ENGINE_FAILED: return "engine failed";
        case Outcome::PROTOCOL_ERROR: return "protocol error";
    }
    return "?";
}

// Each call builds a fresh Game, so no processes or state carry over between games.
GameRecord playGame(const GameSettings& settings) { return Game(settings).play(); }

}  // namespace tarvex::selfplay
