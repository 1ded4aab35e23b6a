// Protocol fuzzer: random and mutated command sequences against the engine programs and
// the launcher, run by hand for long runs (CI runs a short smoke).
//
//   protocol_fuzzer --folder BUILD --program NAME[,NAME...] [--seconds N] [--seed N]
//                   [--findings FOLDER]
//
// NAME is tarvex_f, tarvex_s, tarvex_r or tarvex (the launcher, with a random rule).
// Each run starts the program afresh in a temporary folder and sends a sequence of steps;
// after each step a marker line shows where its replies end. The fuzzer keeps its own copy
// of the board for as long as it can predict what the engine does with its lines (a
// mutated line makes the copy unknown until the next "START") and judges every answered
// move: on the board, on an empty cell, and in Renju never a cell forbidden for the
// engine's black while it has another empty cell. It reports crashes, sanitizer reports,
// exit codes other than 0, hangs and answers later than the turn limit plus one second,
// writes each failing run's input to the findings folder, and exits 1 when it found any.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/board/board.h"
#include "core/board/combination_table.h"
#include "support/child_program.h"

namespace tarvex::fuzz {
namespace {

using test::ChildProgram;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t OWN = OWN_STONE_BITS;
constexpr std::uint32_t OPPONENT = OPPONENT_STONE_BITS;
constexpr std::uint32_t WALL = WALL_BITS;
// Beyond the turn limit, an answer may take this long before it counts as late (1 s;
// --grace-ms sets it, for builds that run slower than the clock they are given).
std::chrono::milliseconds ANSWER_GRACE = 1000ms;
// Replies to a step that starts no search: anything slower is a hang.
constexpr auto STEP_LIMIT = 10s;
// The built-in benchmark's step, sanitizer builds included.
constexpr auto BENCHMARK_LIMIT = 600s;

// ---- The fuzzer's copy of the engine's root board ------------------------------------------

struct Mirror {
    bool known = true;
    std::uint32_t width = 20;
    std::uint32_t height = 20;
    std::uint32_t blackSide = OWN;
    bool guiMode = false;
    std::array<std::uint32_t, 32 * 32> cells {};
    std::vector<std::uint32_t> moves;  // cell | what, in order, walls included

    // Empties the board; only a new size given in full makes an unknown copy known again.
    void reset(std::uint32_t w, std::uint32_t h, bool sizeGiven = false) {
        width = w;
        height = h;
        blackSide = OWN;
        cells.fill(0);
        moves.clear();
        if (sizeGiven) known = true;
    }
    bool onBoard(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    bool isEmpty(std::int64_t x, std::int64_t y) const {
        return onBoard(x, y) && cells[static_cast<std::size_t>(x * 32 + y)] == 0;
    }
    bool noStoneYet() const {
        return std::none_of(moves.begin(), moves.end(), [](std::uint32_t m) { return (m & 0xC00) != WALL; });
    }
    // Whether the stone or wall went on the board, as the engine decides it.
    bool place(std::int64_t x, std::int64_t y, std::uint32_t what) {
        if (!isEmpty(x, y)) return false;
        const auto cell = static_cast<std::uint32_t>(x * 32 + y);
        cells[cell] = what;
        moves.push_back(cell | what);
        return true;
    }
    bool hasEmptyCell() const {
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t y = 0; y < height; ++y)
                if (cells[x * 32 + y] == 0) return true;
        return false;
    }
};

// Renju: the cells forbidden for black on the mirrored position, judged by the Renju
// engine library's own Board.
std::vector<bool> forbiddenCells(const Mirror& mirror) {
    auto board = std::make_unique<Board>(mirror.width, mirror.height);
    board->selectBlackSide(mirror.blackSide);
    for (const std::uint32_t move : mirror.moves) board->playMove(move);
    std::vector<bool> forbidden(32 * 32, false);
    const unsigned shift = mirror.blackSide == OWN ? 0 : 8;
    for (std::uint32_t x = 0; x < mirror.width; ++x) {
        for (std::uint32_t y = 0; y < mirror.height; ++y) {
            const CellIndex cell = cellIndexOf(x, y);
            forbidden[cell] = board->cellAt[cell] == EMPTY_CELL && ((board->cellClasses[cell] >> shift) & 0xFF) == CLASS_FORBIDDEN;
        }
    }
    return forbidden;
}

// ---- One run -----------------------------------------------------------------------------

struct Totals {
    std::uint64_t runs = 0;
    std::uint64_t lines = 0;
    std::uint64_t moves = 0;
    std::uint64_t findings = 0;
};

class Run {
public:
    Run(std::mt19937_64& random, const std::string& folder, const std::string& program, Totals& totals)
        : random_(random), program_(program), totals_(totals) {
        launcher_ = program == "tarvex";
        renju_ = program == "tarvex_r";
        engine_ = std::make_unique<ChildProgram>(
            std::vector<std::string> {folder + "/" + program, "HASH_SIZE", "4096"});
    }

    ~Run() {
        const std::string work = engine_->workFolder();
        engine_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
    }

    // The whole run; the findings it made, each one line.
    std::vector<std::string> play() {
        opening();
        const int steps = static_cast<int>(pick(5, 60));
        for (int i = 0; i < steps && findings_.empty() && !ended_; ++i) step();
        finish();
        return findings_;
    }

    // Keeps the run's standard error and log files beside its input.
    void saveFiles(const std::string& prefix) const {
        std::error_code ignored;
        const std::filesystem::path work = engine_->workFolder();
        std::filesystem::copy_file(work / "stderr.txt", prefix + ".stderr", ignored);
        if (std::filesystem::is_directory(work / "log", ignored)) {
            for (const auto& entry : std::filesystem::directory_iterator(work / "log", ignored))
                std::filesystem::copy_file(entry.path(), prefix + ".log-" + entry.path().filename().string(), ignored);
        }
    }

    const std::string& transcript() const { return transcript_; }
    const std::string& replies() const { return replies_; }

private:
    std::uint64_t pick(std::uint64_t low, std::uint64_t high) {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(random_);
    }
    bool chance(int percent) { return pick(1, 100) <= static_cast<std::uint64_t>(percent); }

    void send(const std::string& line, std::string_view ending = "\n") {
        ++totals_.lines;
        transcript_ += line;
        transcript_ += ending;
        if (!engine_->writeRaw(line + std::string(ending))) inputGone_ = true;
    }
    void finding(const std::string& text) { findings_.push_back(program_ + ": " + text); }

    // ---- Opening: a board size, a clock, and for the launcher a rule ----
    void opening() {
        const std::uint32_t size = static_cast<std::uint32_t>(pick(5, 20));
        turnLimitMs_ = static_cast<std::int64_t>(pick(20, 600));
        send("START " + std::to_string(size));
        if (launcher_) {
            const std::uint32_t rules[] = {0, 1, 4, 2};
            const std::uint32_t rule = rules[pick(0, 3)];
            renju_ = rule == 4;
            send("INFO RULE " + std::to_string(rule));
        }
        send("INFO TIMEOUT_TURN " + std::to_string(turnLimitMs_));
        mirror_.reset(size, size, true);
        sync();
    }

    // ---- Steps ----
    void step() {
        const std::uint64_t kind = pick(0, 99);
        if (kind < 20) return turn();
        if (kind < 27) return boardBlock();
        if (kind < 32) return playStone();
        if (kind < 36) return takeBack();
        if (kind < 40) return resize();
        if (kind < 43) return searchCommand(chance(50) ? "BEGIN" : "YXNBEST " + std::to_string(pick(1, 4)));
        if (kind < 50) return setting();
        if (kind < 58) return simpleCommand();
        if (kind < 62) return blockList();
        if (kind < 70) return garbage();
        if (kind < 86) return mutated();
        if (kind < 89) return swapCommand();
        if (kind < 92) return oddEnd();
        if (kind < 94) return closeEarly();
        return turn();
    }

    std::int64_t coordinate(std::uint32_t bound) {
        if (chance(85)) return static_cast<std::int64_t>(pick(0, bound - 1));
        const std::int64_t odd[] = {-1, -5, bound, bound + 1, 31, 32, 40};
        return odd[pick(0, 6)];
    }
    // A cell near the stones or anywhere; off the board or occupied now and then.
    std::pair<std::int64_t, std::int64_t> cell() {
        if (!mirror_.moves.empty() && chance(60)) {
            const std::uint32_t near = mirror_.moves[pick(0, mirror_.moves.size() - 1)] & 0x3FF;
            return {static_cast<std::int64_t>(near >> 5) + static_cast<std::int64_t>(pick(0, 4)) - 2,
                    static_cast<std::int64_t>(near & 31) + static_cast<std::int64_t>(pick(0, 4)) - 2};
        }
        return {coordinate(mirror_.width), coordinate(mirror_.height)};
    }
    static std::string text(std::int64_t x, std::int64_t y) { return std::to_string(x) + "," + std::to_string(y); }

    std::string_view lineEnd() {
        const std::string_view ends[] = {"\n", "\r\n", "\n", "\n"};
        return ends[pick(0, 3)];
    }

    void turn() {
        const auto [x, y] = cell();
        if (mirror_.noStoneYet() && mirror_.isEmpty(x, y)) mirror_.blackSide = OPPONENT;
        mirror_.place(x, y, OPPONENT);
        search("TURN " + text(x, y));
    }

    void playStone() {
        const auto [x, y] = cell();
        if (mirror_.noStoneYet() && mirror_.isEmpty(x, y)) mirror_.blackSide = OWN;
        mirror_.place(x, y, OWN);
        send("PLAY " + text(x, y), lineEnd());
        sync();
    }

    void takeBack() {
        std::int64_t x = 0;
        std::int64_t y = 0;
        if (!mirror_.moves.empty() && chance(70)) {
            const std::uint32_t last = mirror_.moves.back();
            x = (last & 0x3FF) >> 5;
            y = last & 31;
        } else {
            std::tie(x, y) = cell();
        }
        if (!mirror_.moves.empty()) {
            const std::uint32_t last = mirror_.moves.back();
            if ((last & 0xC00) != WALL && (last & 0x3FF) == x * 32 + y && mirror_.onBoard(x, y)) {
                mirror_.cells[last & 0x3FF] = 0;
                mirror_.moves.pop_back();
            }
        }
        send("TAKEBACK " + text(x, y), lineEnd());
        sync();
    }

    void resize() {
        const std::uint64_t form = pick(0, 3);
        if (form == 0) {
            send("RESTART");
            mirror_.reset(mirror_.width, mirror_.height);
        } else if (form == 1) {
            const std::uint32_t a = static_cast<std::uint32_t>(pick(1, 30));
            const std::uint32_t b = static_cast<std::uint32_t>(pick(1, 30));
            send("RECTSTART " + std::to_string(a) + "," + std::to_string(b));
            if (a >= 5 && a <= 20 && b >= 5 && b <= 20) mirror_.reset(a, b, true);
        } else {
            const std::uint32_t n = static_cast<std::uint32_t>(chance(80) ? pick(5, 20) : pick(1, 30));
            send((form == 2 ? "START " : "WSTART ") + std::to_string(n));
            if (n >= 5 && n <= 20) mirror_.reset(n, n, true);
        }
        sync();
    }

    // A board block: stones, walls, refused lines, and now and then cut short.
    void boardBlock() {
        const bool search = chance(50);
        const bool keepGui = mirror_.guiMode;
        if (!search) mirror_.guiMode = true;
        send(search ? "BOARD" : "YXBOARD");
        const std::uint32_t w = mirror_.width;
        const std::uint32_t h = mirror_.height;
        mirror_.reset(w, h);
        mirror_.guiMode = keepGui || !search;
        bool noStoneYet = true;
        const int lines = static_cast<int>(pick(0, w * h / 2));
        bool cut = false;
        for (int i = 0; i < lines; ++i) {
            const auto [x, y] = cell();
            const std::uint64_t who = chance(8) ? 3 : pick(1, 2);
            if (who != 3 && noStoneYet) {
                mirror_.blackSide = who == 1 ? OWN : OPPONENT;
                noStoneYet = false;
            }
            mirror_.place(x, y, who == 1 ? OWN : who == 2 ? OPPONENT : WALL);
            send(text(x, y) + "," + std::to_string(who), lineEnd());
            if (chance(3)) {
                send(chance(50) ? "5,5,9" : "X,Y");  // the block ends here
                cut = true;
                break;
            }
        }
        if (!cut) send("DONE");
        if (search) {
            searchStarted();
        }
        sync();
    }

    void searchCommand(const std::string& line) {
        if (line == "BEGIN") mirror_.blackSide = OWN;
        if (line.starts_with("YX")) mirror_.guiMode = true;
        search(line);
    }

    void search(const std::string& line) {
        send(line, lineEnd());
        searchStarted();
        // Lines during the search: refused, or answered by the gate's own commands.
        for (int i = static_cast<int>(pick(0, 2)); i > 0; --i) {
            const std::string_view harmless[] = {"ABOUT", "YXRESULT", "YXSHOWINFO", "INFO SHOW_DETAIL 1",
                                                 "YXSTOP", "HELLO", "YXQUERYDATABASEALL", "YXSHOWFORBID"};
            send(std::string(harmless[pick(0, 7)]));
        }
        sync();
    }

    void searchStarted() {
        searchPending_ = true;
        searchStart_ = Clock::now();
    }

    void setting() {
        const std::uint64_t which = pick(0, 9);
        std::string line;
        switch (which) {
            case 0:
                turnLimitMs_ = static_cast<std::int64_t>(pick(0, 600));
                line = "INFO TIMEOUT_TURN " + std::to_string(turnLimitMs_);
                break;
            case 1: line = "INFO TIMEOUT_MATCH " + std::to_string(pick(0, 1000000)); break;
            case 2: line = "INFO TIME_LEFT " + std::to_string(pick(turnLimitMs_, 100000)); break;
            case 3: line = "INFO MAX_DEPTH " + std::to_string(pick(0, 40)); break;
            case 4: line = "INFO MAX_NODE " + std::to_string(pick(0, 100000)); break;
            case 5: line = "INFO CAUTION_FACTOR " + std::to_string(pick(0, 6)); break;
            case 6: line = "INFO SHOW_DETAIL " + std::to_string(pick(0, 3)); break;
            case 7: {
                // Bytes: the default, tiny, ordinary, and budgets no table or machine holds.
                const std::string_view budgets[] = {"0", "1", "16384", "67108864", "1000000000000",
                                                    "18446744073709551615", "-5"};
                line = "INFO MAX_MEMORY " + std::string(budgets[pick(0, std::size(budgets) - 1)]);
                break;
            }
            case 8: {
                // KiB, likewise.
                const std::string_view budgets[] = {"0", "1", "16", "65536", "1000000000", "-5"};
                line = "INFO HASH_SIZE " + std::string(budgets[pick(0, std::size(budgets) - 1)]);
                break;
            }
            default: line = "INFO GAME_TYPE " + std::to_string(pick(0, 3)); break;
        }
        send(line, lineEnd());
        sync();
    }

    void simpleCommand() {
        // The benchmark runs for seconds (minutes under the sanitizers): now and then only.
        if (chance(2)) {
            send("BENCH", lineEnd());
            const auto restore = stepLimit_;
            stepLimit_ = BENCHMARK_LIMIT;
            sync();
            stepLimit_ = restore;
            return;
        }
        const std::string_view words[] = {"ABOUT",       "YXRESULT", "YXSHOWINFO", "YXSHOWFORBID", "YXHASHCLEAR",
                                          "YXBLOCKRESET", "YXSTOP",  "EVAL",       "PARAMS",       "WRAPPER",
                                          "INFO THREAD_NUM 2", "YXQUERYDATABASEALL"};
        const std::string word(words[pick(0, 11)]);
        if (word.starts_with("YX")) mirror_.guiMode = true;
        send(word, lineEnd());
        sync();
    }

    void blockList() {
        mirror_.guiMode = true;
        send(chance(70) ? "YXBLOCK" : "YXBLOCKUNDO");
        for (int i = static_cast<int>(pick(0, 5)); i > 0; --i) {
            const auto [x, y] = cell();
            send(text(x, y));
        }
        send("DONE");
        sync();
    }

    // Lines no command begins: binary bytes, long lines, carriage returns inside.
    void garbage() {
        std::string line(1, "0123456789!?*-+/#$%&"[pick(0, 19)]);
        const std::size_t length = chance(10) ? pick(10000, 200000) : pick(0, 80);
        for (std::size_t i = 0; i < length; ++i) {
            char c = static_cast<char>(pick(0, 255));
            if (c == '\n') c = ' ';
            line.push_back(c);
        }
        send(line, lineEnd());
        sync();
    }

    // A command with its numbers or shape damaged: what it does is no longer predicted.
    void mutated() {
        const std::string_view bases[] = {"TURN 3,4",        "PLAY 3,4",         "START 15",      "RECTSTART 10,12",
                                          "TAKEBACK 3,4",    "YXNBEST 2",        "INFO MAX_NODE 5000", "BOARD",         "YXBOARD",       "WSTART 15 10",
                                          "START 15 12",     "YXSHOWFORBID",     "INFO RULE 4",   "INFO PARAMS 1",
                                          "YXBLOCK",         "INFO THREAD_NUM 3", "INFO MAX_DEPTH 3"};
        std::string line(bases[pick(0, std::size(bases) - 1)]);
        const std::string_view numbers[] = {"-1", "0", "4294967296", "4294967301", "9223372036854775807",
                                            "-9223372036854775808", "99999999999999999999", "", "1,2,3", "+7",
                                            "0x10", "1e3", " ", "7 7", "5,,5", "20", "4"};
        for (int edits = static_cast<int>(pick(1, 3)); edits > 0; --edits) {
            const std::uint64_t how = pick(0, 4);
            const std::size_t at = pick(0, line.size());
            if (how == 0) {
                const std::size_t digit = line.find_first_of("0123456789");
                if (digit != std::string::npos) {
                    const std::size_t end = line.find_first_not_of("0123456789", digit);
                    line.replace(digit, end == std::string::npos ? std::string::npos : end - digit,
                                 numbers[pick(0, std::size(numbers) - 1)]);
                }
            } else if (how == 1) {
                line.insert(at, 1, ",\t -"[pick(0, 3)]);
            } else if (how == 2) {
                line = line.substr(0, at);
            } else if (how == 3) {
                line.insert(at, std::string(numbers[pick(0, std::size(numbers) - 1)]));
            } else {
                for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        mirror_.known = false;
        searchStarted();  // it may have started one: the clock runs from here
        searchPending_ = false;
        maybeSearch_ = true;
        send(line, lineEnd());
        if (line.find("BOARD") != std::string::npos || line.find("BLOCK") != std::string::npos) {
            for (int i = static_cast<int>(pick(0, 6)); i > 0; --i) send(text(coordinate(15), coordinate(15)) + ",1");
            if (chance(70)) send("DONE");
        }
        sync();
    }

    void swapCommand() {
        mirror_.known = false;
        maybeSearch_ = true;
        searchStart_ = Clock::now();
        if (chance(50)) {
            send("SWAP2BOARD");
            for (int i = static_cast<int>(pick(0, 5)); i > 0; --i)
                send(text(pick(0, 14), pick(0, 14)) + "," + std::to_string(pick(1, 2)));
            send("DONE");
        } else {
            send("YXSWAP2STEP2");
        }
        sync();
    }

    // END where a block or a search still runs: the engine must still end cleanly.
    void oddEnd() {
        const std::uint64_t where = pick(0, 2);
        if (where == 0) {
            send("YXBOARD");
            send("1,1,1");
        } else if (where == 1) {
            const auto [x, y] = cell();
            send("TURN " + text(x, y));
        } else {
            send("YXBLOCK");
        }
        send("END");
        if (where != 1) engine_->closeInput();  // END was read as a block line
        ended_ = true;
    }

    void closeEarly() {
        if (chance(50)) {
            const auto [x, y] = cell();
            send("TURN " + text(x, y));
        }
        engine_->closeInput();
        ended_ = true;
    }

    // ---- Replies ----

    // Writes a marker and reads until its echo, judging every move on the way. A marker the
    // search refuses is written again after the move; a marker a block reader took as one
    // of its lines is written again after a pause.
    void sync() {
        if (inputGone_) return;
        for (int attempt = 0;; ++attempt) {
            const std::string marker = "SYNC" + std::to_string(++markerCount_);
            engine_->writeLine(marker);
            ++totals_.lines;
            transcript_ += marker + "\n";
            // A marker that a block reader took is written again after a short pause.
            const auto now = Clock::now();
            // A slow step (the benchmark) gets its whole limit at once.
            auto deadline = now + (attempt == 0 && stepLimit_ == STEP_LIMIT ? 1500ms : stepLimit_);
            if (searchPending_) deadline = answerDeadline();
            else if (maybeSearch_ && attempt == 0) deadline = std::max(deadline, answerDeadline());
            bool refused = false;
            bool echoed = false;
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                const std::optional<std::string> line = engine_->readLine(std::max(left, 1ms));
                if (!line) {
                    // A timeout rounds to whole milliseconds; an ended output shows later
                    // as the exit code or a sanitizer report.
                    if (Clock::now() < deadline) {
                        std::this_thread::sleep_for(1ms);
                        continue;
                    }
                    break;
                }
                replies_ += *line + "\n";
                if (line->starts_with("MESSAGE depth ")) moveOwed_ = true;
                if (*line == "UNKNOWN " + marker) {
                    echoed = true;
                    // The move and the echo may cross: the search mode ends before the
                    // search-info line and the move are written.
                    if (searchPending_ || moveOwed_) continue;
                    if (!maybeSearch_) break;
                    deadline = std::min(deadline, Clock::now() + 500ms);
                    continue;
                }
                if (line->find(marker + " IN SEARCH MODE") != std::string::npos) {
                    refused = true;
                    continue;
                }
                if (isMove(*line)) {
                    judgeMove(*line);
                    if (!findings_.empty()) return;
                    if (echoed || refused) break;
                }
            }
            if (echoed && !searchPending_ && !moveOwed_) {
                maybeSearch_ = false;
                return;
            }
            if (searchPending_ && Clock::now() >= deadline)
                return finding("no answer within the turn limit plus 1 s");
            if (!refused && !echoed && attempt >= 1) return finding("hang: no reply to the marker line");
            if (moveOwed_ && attempt >= 2) return finding("no move after its search-info line");
        }
    }

    Clock::time_point answerDeadline() const {
        return searchStart_ + std::chrono::milliseconds(turnLimitMs_) + ANSWER_GRACE + 1s;
    }

    static bool isMove(const std::string& line) {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos || comma == 0 || comma + 1 == line.size()) return false;
        for (std::size_t i = 0; i < line.size(); ++i)
            if (i != comma && (line[i] < '0' || line[i] > '9')) return false;
        return true;
    }

    void judgeMove(const std::string& line) {
        ++totals_.moves;
        const bool owed = moveOwed_;
        moveOwed_ = false;
        const auto elapsed = Clock::now() - searchStart_;
        if ((searchPending_ || maybeSearch_) && elapsed > std::chrono::milliseconds(turnLimitMs_) + ANSWER_GRACE) {
            finding("late answer " + line + " after " +
                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + " ms");
        }
        if (!searchPending_) {
            if (!maybeSearch_ && !owed) finding("a move nobody asked for: " + line);
            maybeSearch_ = false;
            return;
        }
        searchPending_ = false;
        if (!mirror_.known) return;
        const std::int64_t x = std::stoll(line.substr(0, line.find(',')));
        const std::int64_t y = std::stoll(line.substr(line.find(',') + 1));
        if (!mirror_.hasEmptyCell()) return;
        if (!mirror_.onBoard(x, y)) return finding("answer off the board: " + line);
        if (!mirror_.isEmpty(x, y)) return finding("answer on an occupied cell: " + line);
        if (renju_ && mirror_.blackSide == OWN) {
            const std::vector<bool> forbidden = forbiddenCells(mirror_);
            if (forbidden[static_cast<std::size_t>(x * 32 + y)]) {
                bool otherCell = false;
                for (std::uint32_t cx = 0; cx < mirror_.width; ++cx)
                    for (std::uint32_t cy = 0; cy < mirror_.height; ++cy)
                        otherCell |= mirror_.isEmpty(cx, cy) && !forbidden[cx * 32 + cy];
                if (otherCell) return finding("answer on a cell forbidden for black: " + line);
            }
        }
        mirror_.place(x, y, OWN);
    }

    void finish() {
        if (!ended_ && findings_.empty()) send("END");
        engine_->closeInput();
        const auto limit = std::chrono::milliseconds(turnLimitMs_) + 15s;
        engine_->readRemainingLines(limit);
        const std::optional<int> code = engine_->waitExit(limit);
        if (!code) {
            finding("hang: no exit after END or the end of input");
        } else if (*code != 0) {
            finding("exit code " + std::to_string(*code));
        }
        const std::string errors = engine_->standardError();
        for (const std::string_view report : {"AddressSanitizer", "LeakSanitizer", "runtime error", "ThreadSanitizer"}) {
            if (errors.find(report) != std::string::npos) finding("sanitizer report: " + std::string(report));
        }
    }

    std::mt19937_64& random_;
    std::string program_;
    Totals& totals_;
    std::unique_ptr<ChildProgram> engine_;
    bool launcher_ = false;
    bool renju_ = false;
    Mirror mirror_;
    std::int64_t turnLimitMs_ = 100;
    std::chrono::milliseconds stepLimit_ = STEP_LIMIT;  // for the replies to a step that starts no search
    bool searchPending_ = false;  // a search surely runs and owes a move
    bool maybeSearch_ = false;    // a mutated line may have started one
    bool moveOwed_ = false;       // a search-info line came, its move not yet
    Clock::time_point searchStart_ = Clock::now();
    bool ended_ = false;
    bool inputGone_ = false;
    std::uint64_t markerCount_ = 0;
    std::vector<std::string> findings_;
    std::string transcript_;
    std::string replies_;
};

struct Options {
    std::string folder = ".";
    std::vector<std::string> programs {"tarvex_f"};
    std::uint64_t seconds = 60;
    std::uint64_t seed = std::random_device {}();
    std::string findings = "protocol_fuzzer_findings";
    std::uint64_t runSeed = 0;  // replays the one run of this seed (from a findings file name)
};

std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

int runFuzzer(const Options& options) {
    std::mt19937_64 random(options.seed);
    Totals totals;
    const auto end = Clock::now() + std::chrono::seconds(options.seconds);
    std::printf("seed %llu\n", static_cast<unsigned long long>(options.seed));
    std::fflush(stdout);
    while (Clock::now() < end) {
        for (const std::string& program : options.programs) {
            const std::uint64_t runSeed = options.runSeed != 0 ? options.runSeed : random();
            std::mt19937_64 runRandom(runSeed);
            Run run(runRandom, options.folder, program, totals);
            const std::vector<std::string> found = run.play();
            ++totals.runs;
            if (found.empty()) continue;
            totals.findings += found.size();
            std::filesystem::create_directories(options.findings);
            const std::string name = options.findings + "/" + program + "-" + std::to_string(runSeed) + ".txt";
            std::ofstream(name, std::ios::binary) << run.transcript();
            std::ofstream(name + ".replies", std::ios::binary) << run.replies();
            run.saveFiles(name);
            for (const std::string& text : found) std::printf("FINDING %s (input in %s)\n", text.c_str(), name.c_str());
            std::fflush(stdout);
        }
        if (options.runSeed != 0) break;
    }
    std::printf("runs %llu lines %llu moves %llu findings %llu\n", static_cast<unsigned long long>(totals.runs),
                static_cast<unsigned long long>(totals.lines), static_cast<unsigned long long>(totals.moves),
                static_cast<unsigned long long>(totals.findings));
    return totals.findings == 0 ? 0 : 1;
}

}  // namespace
}  // namespace tarvex::fuzz

int main(int argc, char** argv) {
    tarvex::fillCombinationTable();
    tarvex::fuzz::Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--folder") options.folder = value;
        else if (key == "--program") options.programs = tarvex::fuzz::splitAtCommas(value);
        else if (key == "--seconds") options.seconds = std::stoull(value);
        else if (key == "--seed") options.seed = std::stoull(value);
        else if (key == "--findings") options.findings = value;
        else if (key == "--grace-ms") tarvex::fuzz::ANSWER_GRACE = std::chrono::milliseconds(std::stoll(value));
        else if (key == "--run-seed") options.runSeed = std::stoull(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    return tarvex::fuzz::runFuzzer(options);
}
