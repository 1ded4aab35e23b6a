// Self-play bench: each engine program plays N games against itself through the
// protocol at a given clock, and the run reports illegal moves, time overruns (moves
// slower than the turn limit), crashes and hangs, protocol faults and the results.
//
//   self_play [--rules fsr] [--games N] [--turn-ms T] [--time-left-ms L] [--board N|WxH]
//             [--opening K] [--jobs J] [--seed S] [--hash KIB] [--engine-dir DIR]
//             [--keep-logs] [--quiet]
//
// Every game starts from K random stones near the centre (so the games differ), then
// the engines take over; it ends with a five, a full board or a failure. The exit code
// is 1 when any game had an illegal move, a failed engine, a protocol fault or an
// overrun, else 0.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/self_play_game.h"
#include "support/child_program.h"

namespace {

using namespace tarvex::selfplay;

// Settings from the command line; each field keeps its default when its flag is absent, and every
// game of every rule shares them.
struct Options {
    std::string rules = "fsr";
    int games = 10;
    int turnMs = 1000;
    int timeLeftMs = 0;  // 0: not sent
    std::uint32_t width = 15;
    std::uint32_t height = 15;
    int opening = 3;
    int jobs = 4;
    unsigned seed = 1;
    std::uint32_t hashKib = 65536;
    std::string engineDir;
    bool keepLogs = false;
    bool quiet = false;
};

// Prints the problem and the usage line to standard error and ends the process with exit code 2,
// so no caller ever sees a bad value come back.
[[noreturn]] void usage(const char* problem) {
    std::cerr << "self_play: " << problem
              << "\nusage: self_play [--rules fsr] [--games N] [--turn-ms T] [--time-left-ms L] [--board N|WxH]"
                 " [--opening K] [--jobs J] [--seed S] [--hash KIB] [--engine-dir DIR] [--keep-logs] [--quiet]\n";
    std::exit(2);
}

// Accepts only a whole base-10 number within [low, high]: empty text fails because strtol consumes
// nothing, "12x" fails on the trailing 'x', and range is checked before the narrowing cast to int.
int number(const std::string& text, const char* name, int low, int high) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < low || value > high)
        usage((std::string("bad value for ") + name).c_str());
    return static_cast<int>(value);
}

// Flags may come in any order and a later repeat overwrites an earlier one; `value` consumes the
// next argument by advancing i, and a flag at the end with no value goes to usage.
Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(("missing value for " + word).c_str());
            return argv[++i];
        };
        if (word == "--rules") {
            options.rules = value();
            // Only the letters f, s and r pass; a repeated letter such as "ff" is allowed and that
            // rule is then played twice.
            if (options.rules.empty() || options.rules.find_first_not_of("fsr") != std::string::npos)
                usage("rules are letters of f, s and r");
        } else if (word == "--games") {
            options.games = number(value(), "--games", 1, 100000);
        } else if (word == "--turn-ms") {
            options.turnMs = number(value(), "--turn-ms", 1, 3600000);
        } else if (word == "--time-left-ms") {
            options.timeLeftMs = number(value(), "--time-left-ms", 1, 2147483647);
        } else if (word == "--board") {
            const std::string size = value();
            // "15" has no 'x', so substr takes the whole text and height copies width; "12x18"
            // gives 12 by 18, each side within 5 to 20.
            const std::size_t cross = size.find('x');
            options.width = static_cast<std::uint32_t>(number(size.substr(0, cross), "--board", 5, 20));
            options.height = cross == std::string::npos
                                 ? options.width
                                 : static_cast<std::uint32_t>(number(size.substr(cross + 1), "--board", 5, 20));
        } else if (word == "--opening") {
            options.opening = number(value(), "--opening", 0, 9);
        } else if (word == "--jobs") {
            options.jobs = number(value(), "--jobs", 1, 64);
        } else if (word == "--seed") {
            options.seed = static_cast<unsigned>(number(value(), "--seed", 0, 2147483647));
        } else if (word == "--hash") {
            options.hashKib = static_cast<std::uint32_t>(number(value(), "--hash", 256, 4194304));
        } else if (word == "--engine-dir") {
            options.engineDir = value();
        } else if (word == "--keep-logs") {
            options.keepLogs = true;
        } else if (word == "--quiet") {
            options.quiet = true;
        } else {
            usage(("unknown word " + word).c_str());
        }
    }
    return options;
}

std::string enginePath(const Options& options, char rule) {
    const std::string name = std::string("tarvex_") + rule;
    if (!options.engineDir.empty()) return options.engineDir + "/" + name;
    // Without --engine-dir the path comes from the build-time macro of the rule; parsing has
    // already limited rule to f, s or r.
    return rule == 'f' ? TARVEX_ENGINE_F : rule == 's' ? TARVEX_ENGINE_S : TARVEX_ENGINE_R;
}

// K distinct stones in the central 5 x 5 cells, black first.
std::vector<std::pair<std::uint32_t, std::uint32_t>> randomOpening(const Options& options, std::mt19937& random) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stones;
    std::set<std::pair<std::uint32_t, std::uint32_t>> taken;
    std::uniform_int_distribution<int> offset(-2, 2);
    // Offsets of -2 to 2 around width / 2 and height / 2 stay on the board even at the smallest
    // size 5 (cells 0 to 4), and at most 9 stones are drawn from 25 cells, so the loop always
    // ends.
    while (static_cast<int>(stones.size()) < options.opening) {
        const std::pair<std::uint32_t, std::uint32_t> cell {
            static_cast<std::uint32_t>(static_cast<int>(options.width / 2) + offset(random)),
            static_cast<std::uint32_t>(static_cast<int>(options.height / 2) + offset(random))};
        // A cell already taken is skipped and drawn again, keeping the stones distinct.
        if (taken.insert(cell).second) stones.push_back(cell);
    }
    return stones;
}

// Totals of one rule, written by every worker under printLock; the summary prints outcomes[0] to
// outcomes[5] as black wins, white wins, draws, illegal moves, crashes or hangs, and protocol
// faults.
struct Tally {
    int outcomes[6] = {};
    long moves = 0;
    long overruns = 0;
    std::chrono::milliseconds slowest {0};
    std::chrono::milliseconds thinking {0};
    std::vector<std::string> failures;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    // One folder serves every game of every rule; it is removed at the end unless --keep-logs is
    // given.
    const std::string folder = tarvex::test::makeTemporaryFolder();
    std::mutex printLock;
    bool anyFault = false;

    std::printf("self-play: %d game(s) per rule on %ux%u, TIMEOUT_TURN %d ms%s, opening %d stone(s), %d job(s)\n",
                options.games, options.width, options.height, options.turnMs,
                options.timeLeftMs ? (", TIME_LEFT " + std::to_string(options.timeLeftMs) + " ms").c_str() : "",
                options.opening, options.jobs);
    for (const char rule : options.rules) {
        GameSettings base;
        base.enginePath = enginePath(options, rule);
        base.rule = rule == 'f' ? GameRule::FREESTYLE : rule == 's' ? GameRule::STANDARD : GameRule::RENJU;
        base.width = options.width;
        base.height = options.height;
        // A match timeout of 0 is always sent; TIME_LEFT follows only when --time-left-ms was set.
        base.infoLines = {"INFO TIMEOUT_TURN " + std::to_string(options.turnMs), "INFO TIMEOUT_MATCH 0"};
        if (options.timeLeftMs != 0) base.infoLines.push_back("INFO TIME_LEFT " + std::to_string(options.timeLeftMs));
        base.turnLimit = std::chrono::milliseconds(options.turnMs);
        // The reply wait is ten turns plus 30 s, e.g. 1000 ms gives 40 s, well above turnLimit,
        // against which overruns are counted.
        base.replyTimeout = std::chrono::milliseconds(options.turnMs) * 10 + std::chrono::seconds(30);
        base.hashKib = options.hashKib;
        base.workFolder = folder;

        Tally tally;
        std::atomic<int> next {0};
        // Each worker claims the next game number from the shared atomic counter, so every number
        // from 0 to games - 1 is played once. The seed depends only on the --seed value, the game
        // number and the rule letter, so a game's opening does not depend on which thread plays
        // it: seed 1, game 0, rule 'f' gives 7919 + 0 + 102 = 8021.
        auto worker = [&] {
            for (int game = next++; game < options.games; game = next++) {
                std::mt19937 random(options.seed * 7919u + static_cast<unsigned>(game) * 104729u + static_cast<unsigned>(rule));
                GameSettings settings = base;
                settings.opening = randomOpening(options, random);
                const GameRecord record = playGame(settings);
                // The lock covers both the tally update and the printing, so per-game lines never
                // interleave.
                const std::lock_guard guard(printLock);
                ++tally.outcomes[static_cast<int>(record.outcome)];
                // The opening stones are subtracted, so the move count and the mean cover only the
                // engines' own moves.
                const long played = static_cast<long>(record.moves.size() - settings.opening.size());
                tally.moves += played;
                tally.overruns += record.timeOverruns;
                tally.slowest = std::max(tally.slowest, record.slowestMove);
                tally.thinking += record.totalThinking;
                if (!record.detail.empty())
                    tally.failures.push_back("game " + std::to_string(game + 1) + ": " + record.detail);
                if (!options.quiet) {
                    std::printf("  %c game %3d: %-14s %3zu moves, slowest %5lld ms, overruns %u%s%s\n", rule, game + 1,
                                outcomeName(record.outcome), record.moves.size(),
                                static_cast<long long>(record.slowestMove.count()), record.timeOverruns,
                                record.detail.empty() ? "" : "  ", record.detail.c_str());
                    std::fflush(stdout);
                }
            }
        };
        std::vector<std::thread> workers;
        // Never more threads than games.
        for (int j = 0; j < std::min(options.jobs, options.games); ++j) workers.emplace_back(worker);
        for (std::thread& t : workers) t.join();

        const int faults = tally.outcomes[static_cast<int>(Outcome::ILLEGAL_MOVE)]
                           + tally.outcomes[static_cast<int>(Outcome::ENGINE_FAILED)]
                           + tally.outcomes[static_cast<int>(Outcome::PROTOCOL_ERROR)];
        // Overruns alone are enough to make the exit code 1.
        anyFault = anyFault || faults > 0 || tally.overruns > 0;
        std::printf("tarvex_%c: %d games: black wins %d, white wins %d, draws %d; illegal moves %d, crashes or hangs "
                    "%d, protocol faults %d; time overruns %ld of %ld moves, slowest move %lld ms, mean %lld ms\n",
                    rule, options.games, tally.outcomes[0], tally.outcomes[1], tally.outcomes[2], tally.outcomes[3],
                    tally.outcomes[4], tally.outcomes[5], tally.overruns, tally.moves,
                    static_cast<long long>(tally.slowest.count()),
                    static_cast<long long>(tally.moves ? tally.thinking.count() / tally.moves : 0));
        for (const std::string& failure : tally.failures) std::printf("  %s\n", failure.c_str());
        std::fflush(stdout);
    }
    // Removal errors are ignored, so a folder that cannot be deleted does not change the exit
    // code.
    if (options.keepLogs) {
        std::printf("engine logs: %s/log\n", folder.c_str());
    } else {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    return anyFault ? 1 : 0;
}
