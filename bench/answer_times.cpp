// Answer times of the engine programs as a manager sees them: each figure runs from the
// moment the last line of a command is written to the moment its reply is read, on a
// fresh engine process per run, and the table gives the longest of the runs.
//
//   answer_times [--engine-dir DIR] [--rules fsr] [--runs N] [--move-runs L:N,...]
//                [--limits 50,100,300,1000] [--hash default,1024]
//
// Rows: start to the first reply ("START 15" written right after the process is
// started), "START 20", "RECTSTART 12,18", "RESTART" and a board block (YXBOARD with
// six stones, then ABOUT, whose reply closes the measurement); "BEGIN" on an empty
// board; the first move (the reply to a BOARD block, the process's first search) and
// the tenth move at each turn limit on 15x15, 20x20 and 12x18. Moves two to nine are
// played at the smaller of the limit and 100 ms so that slow limits fit in a run; the
// opponent blocks the engine's longest line. A game that ends early starts again with
// the same BOARD block, so the tenth move is always the process's tenth search.
// --move-runs lowers the run count of the move rows per limit (e.g. 300:5,1000:3).
// Each program first plays one untimed game, so that its file pages are in memory.
//
// Run it by hand on an otherwise idle machine: the figures are wall-clock times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_program.h"

namespace {

using tarvex::test::ChildProgram;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
    std::string engineDir = "build";
    std::string rules = "fsr";
    int runs = 20;
    std::map<int, int> moveRuns;  // by turn limit
    std::vector<int> limits = {50, 100, 300, 1000};
    std::vector<std::string> hashes = {"default", "1024"};
};

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');) items.push_back(item);
    return items;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One engine process in a folder of its own, removed with it.
struct Engine {
    std::string folder = tarvex::test::makeTemporaryFolder();
    ChildProgram program;

    Engine(const std::string& path, const std::string& hash)
        : program(hash == "default" ? std::vector<std::string> {path}
                                    : std::vector<std::string> {path, "HASH_SIZE", hash},
                  folder) {}
    ~Engine() {
        program.writeLine("END");
        program.waitExit(5s);
        std::filesystem::remove_all(folder);
    }

    // Writes the lines and returns the milliseconds until a reply line beginning with
    // `prefix` (any reply when empty); negative when none came.
    double time(const std::vector<std::string>& lines, const std::string& prefix = {}) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        const Clock::time_point start = Clock::now();
        program.writeRaw(text);
        const std::optional<std::string> reply = prefix.empty() ? program.readLine(20s) : program.readUntil(prefix, 20s);
        return reply ? millisecondsSince(start) : -1;
    }
};

// A move reply "x,y": the next line made of two numbers and a comma.
std::optional<std::pair<int, int>> readMove(ChildProgram& program) {
    for (;;) {
        const std::optional<std::string> line = program.readLine(30s);
        if (!line) return std::nullopt;
        int x = 0, y = 0;
        char comma = 0;
        std::istringstream stream(*line);
        if (stream >> x >> comma >> y && comma == ',' && stream.peek() == EOF) return std::pair {x, y};
    }
}

struct Game {
    int width, height;
    std::vector<int> cells;  // 0 empty, 1 engine, 2 opponent

    Game(int w, int h) : width(w), height(h), cells(static_cast<std::size_t>(w * h), 0) {}
    int& at(int x, int y) { return cells[static_cast<std::size_t>(x * height + y)]; }
    bool onBoard(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // The longest line of `who` through (x, y) if it stood there.
    int runThrough(int x, int y, int who) {
        static constexpr int DX[4] = {1, 0, 1, 1}, DY[4] = {0, 1, -1, 1};
        int best = 0;
        for (int d = 0; d < 4; ++d) {
            int run = 1;
            for (int sign : {-1, 1}) {
                for (int k = 1; onBoard(x + sign * k * DX[d], y + sign * k * DY[d])
                                && at(x + sign * k * DX[d], y + sign * k * DY[d]) == who;
                     ++k)
                    ++run;
            }
            best = std::max(best, run);
        }
        return best;
    }

    // The opponent's move: complete its own five, else block the engine's longest line,
    // nearest the centre on ties. Nothing on a full board.
    std::optional<std::pair<int, int>> opponentMove() {
        std::optional<std::pair<int, int>> best;
        int bestScore = -1;
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                if (at(x, y) != 0) continue;
                const int own = runThrough(x, y, 2);
                const int score = (own >= 5 ? 100 : 0) + 10 * runThrough(x, y, 1) + own;
                const int centreDistance = std::abs(2 * x - width) + std::abs(2 * y - height);
                const int ranked = score * 1000 - centreDistance;
                if (ranked > bestScore) {
                    bestScore = ranked;
                    best = std::pair {x, y};
                }
            }
        }
        return best;
    }
};

// The opening of every move game, as BOARD lines around the centre: the opponent
// (2) plays first, so the engine answers as the second player.
std::vector<std::pair<std::pair<int, int>, int>> openingOf(int width, int height) {
    const int cx = width / 2, cy = height / 2;
    return {{{cx, cy}, 2}, {{cx + 1, cy + 1}, 1}, {{cx + 1, cy - 1}, 2}};
}

// The times of the first and the tenth move of one fresh process.
std::pair<double, double> moveTimes(const std::string& path, const std::string& hash, int width, int height, int limit) {
    Engine engine(path, hash);
    const std::string sizeLine =
        width == height ? "START " + std::to_string(width) : "RECTSTART " + std::to_string(width) + "," + std::to_string(height);
    if (engine.time({sizeLine}) < 0) return {-1, -1};
    const int laterLimit = std::min(limit, 100);
    engine.program.writeRaw("INFO TIMEOUT_MATCH 100000000\nINFO TIME_LEFT 100000000\nINFO TIMEOUT_TURN " +
                            std::to_string(limit) + "\n");

    Game game(width, height);
    double first = -1, tenth = -1;
    bool gameOver = true;
    for (int search = 1; search <= 10; ++search) {
        if (search == 2) engine.program.writeLine("INFO TIMEOUT_TURN " + std::to_string(laterLimit));
        if (search == 10) engine.program.writeLine("INFO TIMEOUT_TURN " + std::to_string(limit));
        std::string text;
        if (gameOver) {
            gameOver = false;
            game = Game(width, height);
            text = "BOARD\n";
            for (const auto& [cell, who] : openingOf(width, height)) {
                game.at(cell.first, cell.second) = who;
                text += std::to_string(cell.first) + "," + std::to_string(cell.second) + "," + std::to_string(who) + "\n";
            }
            text += "DONE\n";
        } else {
            const std::optional<std::pair<int, int>> reply = game.opponentMove();
            if (!reply) return {first, tenth};
            gameOver = game.runThrough(reply->first, reply->second, 2) >= 5;
            game.at(reply->first, reply->second) = 2;
            text = "TURN " + std::to_string(reply->first) + "," + std::to_string(reply->second) + "\n";
        }
        const Clock::time_point start = Clock::now();
        engine.program.writeRaw(text);
        const std::optional<std::pair<int, int>> move = readMove(engine.program);
        const double took = millisecondsSince(start);
        if (!move || !game.onBoard(move->first, move->second)) return {first, tenth};
        if (search == 1) first = took;
        if (search == 10) tenth = took;
        // After a five, or a reply on a taken cell, the game starts again.
        if (game.at(move->first, move->second) != 0 || game.runThrough(move->first, move->second, 1) >= 5) gameOver = true;
        game.at(move->first, move->second) = 1;
    }
    return {first, tenth};
}

struct Row {
    std::string name;
    std::map<std::string, double> longest;  // by hash setting
    int runs = 0;
};

void note(Row& row, const std::string& hash, double value) {
    double& slot = row.longest[hash];
    // A missing reply shows as -1 and stays visible.
    if (value < 0 || slot < 0) {
        slot = -1;
    } else {
        slot = std::max(slot, value);
    }
}

void printRows(const std::vector<Row>& rows, const Options& options) {
    std::printf("| %-40s | runs |", "answer");
    for (const std::string& hash : options.hashes) std::printf(" hash %-8s |", hash.c_str());
    std::printf("\n|%s|------|", std::string(42, '-').c_str());
    for (std::size_t i = 0; i < options.hashes.size(); ++i) std::printf("---------------|");
    std::printf("\n");
    for (const Row& row : rows) {
        std::printf("| %-40s | %4d |", row.name.c_str(), row.runs);
        for (const std::string& hash : options.hashes) {
            const auto found = row.longest.find(hash);
            if (found == row.longest.end() || found->second < 0) {
                std::printf(" %13s |", "no reply");
            } else {
                std::printf(" %10.1f ms |", found->second);
            }
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

void measureRule(char rule, const Options& options) {
    // Absolute: each engine runs in a folder of its own.
    const std::string path = std::filesystem::absolute(options.engineDir + "/tarvex_" + rule).string();
    std::printf("\n## tarvex_%c\n\n", rule);
    std::vector<Row> rows = {{"start to first reply (START 15)", {}, options.runs},
                             {"START 20", {}, options.runs},
                             {"RECTSTART 12,18", {}, options.runs},
                             {"RESTART", {}, options.runs},
                             {"board block (YXBOARD, 6 stones; ABOUT)", {}, options.runs},
                             {"BEGIN on an empty 15x15 board", {}, options.runs}};
    const std::vector<std::string> block = {"YXBOARD", "7,7,1", "8,8,2", "7,8,1", "8,7,2", "6,6,1", "9,9,2", "DONE", "ABOUT"};
    // One untimed game first. A program not run for a while may have left the page
    // cache (some systems page out idle file pages after a minute); its first run then
    // reads code and pattern tables from disk, which times the disk, not the engine.
    moveTimes(path, "default", 15, 15, 50);
    for (const std::string& hash : options.hashes) {
        for (int run = 0; run < options.runs; ++run) {
            {
                const Clock::time_point start = Clock::now();
                Engine engine(path, hash);
                engine.program.writeLine("START 15");
                note(rows[0], hash, engine.program.readLine(20s) ? millisecondsSince(start) : -1);
                note(rows[1], hash, engine.time({"START 20"}));
                note(rows[2], hash, engine.time({"RECTSTART 12,18"}));
                note(rows[3], hash, engine.time({"RESTART"}));
                note(rows[4], hash, engine.time(block));
            }
            {
                Engine engine(path, hash);
                engine.time({"START 15"});
                engine.program.writeLine("INFO TIMEOUT_TURN 300");
                note(rows[5], hash, engine.time({"BEGIN"}, "7,7"));
            }
        }
    }
    printRows(rows, options);

    const struct {
        int width, height;
    } boards[] = {{15, 15}, {20, 20}, {12, 18}};
    std::vector<Row> moveRows;
    for (const auto& board : boards) {
        for (int limit : options.limits) {
            const auto custom = options.moveRuns.find(limit);
            const int runs = custom != options.moveRuns.end() ? custom->second : options.runs;
            const std::string size = std::to_string(board.width) + "x" + std::to_string(board.height);
            Row first {"first move, " + size + ", limit " + std::to_string(limit) + " ms", {}, runs};
            Row tenth {"tenth move, " + size + ", limit " + std::to_string(limit) + " ms", {}, runs};
            for (const std::string& hash : options.hashes) {
                for (int run = 0; run < runs; ++run) {
                    const auto [firstMs, tenthMs] = moveTimes(path, hash, board.width, board.height, limit);
                    note(first, hash, firstMs);
                    note(tenth, hash, tenthMs);
                }
            }
            moveRows.push_back(first);
            moveRows.push_back(tenth);
            printRows({moveRows.end() - 2, moveRows.end()}, options);
        }
    }
    std::printf("\n");
    printRows(moveRows, options);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--engine-dir") {
            options.engineDir = value;
        } else if (key == "--rules") {
            options.rules = value;
        } else if (key == "--runs") {
            options.runs = std::max(1, std::atoi(value.c_str()));
        } else if (key == "--move-runs") {
            for (const std::string& item : splitList(value)) {
                const std::size_t colon = item.find(':');
                if (colon != std::string::npos)
                    options.moveRuns[std::atoi(item.substr(0, colon).c_str())] = std::max(1, std::atoi(item.c_str() + colon + 1));
            }
        } else if (key == "--limits") {
            options.limits.clear();
            for (const std::string& item : splitList(value)) options.limits.push_back(std::atoi(item.c_str()));
        } else if (key == "--hash") {
            options.hashes = splitList(value);
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    for (const char rule : options.rules) measureRule(rule, options);
    return 0;
}
