// The learned position database end to end on the real engine programs: attaching,
// learning from searches, saving, the queries and the error replies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "protocol_support.h"

namespace tarvex::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string u16(std::uint32_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
std::string u32(std::uint32_t value) { return u16(value) + u16(value >> 16); }

// One record image: the key bytes, then a value of label, score and depth.
std::string record(const std::string& key, std::uint8_t label, std::int16_t score, std::uint16_t depth) {
    return u16(static_cast<std::uint32_t>(key.size())) + key + u16(5) + static_cast<char>(label)
           + u16(static_cast<std::uint16_t>(score)) + u16(depth);
}

// The key of stones on a 15 x 15 board: rule byte, bounds, then the stones' bytes.
std::string key15(char rule, std::initializer_list<int> stones) {
    std::string key {rule, 15, 15};
    for (const int coordinate : stones) key.push_back(static_cast<char>(coordinate));
    return key;
}

constexpr char FREESTYLE = 0;
constexpr std::uint8_t NONE = 255;

class DatabaseSession : public testing::Test {
protected:
    ~DatabaseSession() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string contents(const std::string& name) const { return readFile(path(name)).value_or("(none)"); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::unique_ptr<ChildProgram> start(const std::string& program, std::vector<std::string> words = {}) const {
        return std::make_unique<ChildProgram>(engineWords(program, std::move(words)), folder_);
    }
    // Ends the session and returns what the engine wrote after END.
    static Lines end(ChildProgram& engine) {
        engine.writeLine("END");
        Lines lines = engine.readRemainingLines(30s);
        EXPECT_EQ(engine.waitExit(), 0);
        return lines;
    }

    const std::string folder_ = fs::canonical(makeTemporaryFolder()).string();
};

// The canonical key of a position on a 15 x 15 board, computed here on its own: each
// of the eight symmetries maps every stone, each player's stones (even and odd list
// places) are sorted by cell, and the smallest byte string stands for all.
std::string canonicalKey15(char rule, const std::vector<std::pair<int, int>>& moves) {
    std::string best;
    for (int transform = 0; transform < 8; ++transform) {
        std::vector<std::pair<int, int>> groups[2];
        for (std::size_t i = 0; i < moves.size(); ++i) {
            auto [x, y] = moves[i];
            if (transform & 1) x = 14 - x;
            if (transform & 2) y = 14 - y;
            if (transform & 4) std::swap(x, y);
            groups[i % 2].emplace_back(x, y);
        }
        std::string key {rule, 15, 15};
        for (auto& group : groups) {
            std::sort(group.begin(), group.end());
            for (const auto& [x, y] : group) key += {static_cast<char>(x), static_cast<char>(y)};
        }
        if (transform == 0 || key < best) best = key;
    }
    return best;
}

// "MESSAGE depth D-P ev +Mn ...": the depth D and the plies n to the win.
std::pair<int, int> depthAndWinDistance(const Lines& replies) {
    for (const std::string& line : replies) {
        if (line.rfind("MESSAGE depth ", 0) != 0) continue;
        const std::size_t win = line.find(" ev +M");
        if (win == std::string::npos) break;
        return {std::stoi(line.substr(14)), std::stoi(line.substr(win + 6))};
    }
    ADD_FAILURE() << "no search line with a proven win";
    return {0, 0};
}

// A search that finds the engine's five learns the searched position (a loss for the
// side that made its last move, one ply further) and the position after the five (a
// win), into a new file whose name keeps its letter case. Each rule build writes its
// own rule byte; the iteration depth is left one above the last one finished.
TEST_F(DatabaseSession, FirstSearchWritesANewFile) {
    const std::vector<std::pair<int, int>> stones {{0, 0}, {10, 10}, {1, 0}, {10, 12}, {2, 0}, {12, 10}, {3, 0}, {12, 12}};
    Lines lines {"START 15", "INFO USEDATABASE 1", "YXSETDATABASE", "Learned.Db", "BOARD"};
    for (std::size_t i = 0; i < stones.size(); ++i)
        lines.push_back(std::to_string(stones[i].first) + "," + std::to_string(stones[i].second) + (i % 2 ? ",2" : ",1"));
    lines.push_back("DONE");
    const struct {
        const std::string& program;
        char rule;
    } builds[] = {{ENGINE_F, 0}, {ENGINE_S, 1}, {ENGINE_R, 4}};
    for (const auto& build : builds) {
        const auto engine = start(build.program);
        const Lines replies = askMove(*engine, lines);
        ASSERT_EQ(moveOf(replies), "4,0");
        const auto [depth, plies] = depthAndWinDistance(replies);
        ASSERT_EQ(plies, 1);
        EXPECT_EQ(end(*engine), Lines {});

        const std::int16_t best = 32000 - plies;
        std::vector<std::pair<int, int>> afterFive = stones;
        afterFive.emplace_back(4, 0);
        const std::uint16_t iterationDepth = static_cast<std::uint16_t>(depth + 1);
        const std::string searched = record(canonicalKey15(build.rule, stones), 'l', -best - 1, iterationDepth + 1);
        const std::string won = record(canonicalKey15(build.rule, afterFive), 'w', -best, iterationDepth);
        EXPECT_EQ(contents("Learned.Db"), u32(2) + searched + won) << build.rule;
        std::vector<std::string> files = listFolder(folder_);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string> {"Learned.Db", "stderr.txt"}));
        fs::remove(path("Learned.Db"));
    }
}

TEST_F(DatabaseSession, NextSaveKeepsThePreviousFileAsItsBackup) {
    const auto first = start(ENGINE_F, {"DATABASE", path("Games.db")});
    ask(*first, {"START 15", "INFO USEDATABASE 1"});
    EXPECT_EQ(moveOf(askMove(*first, {"BEGIN"})), "7,7");
    end(*first);
    const std::string firstFile = contents("Games.db");
    ASSERT_EQ(firstFile.size(), 18u);

    const auto second = start(ENGINE_F, {"DATABASE", "Games.db"});
    ask(*second, {"START 15", "INFO USEDATABASE 1", "INFO MAX_DEPTH 2"});
    EXPECT_TRUE(isMoveReply(moveOf(askMove(*second, {"TURN 7,7"}))));
    end(*second);
    EXPECT_EQ(contents("Games.db.bak"), firstFile);
    // The centre position, then the position after the reply: opponent's centre stone
    // first, the engine's stone second.
    const std::string secondFile = contents("Games.db");
    ASSERT_EQ(secondFile.size(), 4u + 14 + 16);
    EXPECT_EQ(secondFile.substr(0, 4), u32(2));
    EXPECT_EQ(secondFile.substr(4, 14), firstFile.substr(4));
    EXPECT_EQ(secondFile.substr(18, 7), u16(7) + key15(FREESTYLE, {7, 7}));
}

TEST_F(DatabaseSession, SessionThatLearnsNothingLeavesTheFileUntouched) {
    const std::string file = u32(1) + record(key15(FREESTYLE, {7, 7}), NONE, 0, 1);
    write("DB", file);
    struct stat before {};
    ::stat(path("DB").c_str(), &before);
    // Learning is off unless asked for.
    const auto engine = start(ENGINE_F, {"DATABASE", "DB"});
    ask(*engine, {"START 15", "INFO MAX_DEPTH 2"});
    EXPECT_TRUE(isMoveReply(moveOf(askMove(*engine, {"TURN 7,7"}))));
    ask(*engine, {"YXSETDATABASE", "DB", "INFO USEDATABASE 0"});
    end(*engine);
    struct stat after {};
    ::stat(path("DB").c_str(), &after);
    EXPECT_EQ(contents("DB"), file);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    std::vector<std::string> files = listFolder(folder_);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string> {"DB", "stderr.txt"}));
}

// A file announcing 10 records holds 3 whole ones and a cut fourth: the 3 are used,
// and the next save writes them with the learned one and the true count.
TEST_F(DatabaseSession, ShortFileIsUsedAndSavedWithTheTrueCount) {
    const std::string kept = record(std::string {FREESTYLE, 20, 20, 1, 1}, NONE, 3, 3)
                             + record(std::string {FREESTYLE, 20, 20, 1, 2}, NONE, 3, 3)
                             + record(std::string {FREESTYLE, 20, 20, 1, 3}, NONE, 3, 3);
    write("DB", u32(10) + kept + u16(5) + "\x00\x14");
    const auto engine = start(ENGINE_F, {"DATABASE", "DB"});
    ask(*engine, {"START 15", "INFO USEDATABASE 1"});
    EXPECT_EQ(moveOf(askMove(*engine, {"BEGIN"})), "7,7");
    end(*engine);
    // The centre position comes first: its board is smaller.
    const std::string saved = contents("DB");
    ASSERT_EQ(saved.size(), 4u + 14 + kept.size());
    EXPECT_EQ(saved.substr(0, 4), u32(4));
    EXPECT_EQ(saved.substr(4, 7), u16(5) + key15(FREESTYLE, {7, 7}));
    EXPECT_EQ(saved.substr(4 + 14), kept);
}

// The four images of one position share its record: a query on the centre stone finds
// it for all four neighbours. A label-only record has no depth and is not reported.
TEST_F(DatabaseSession, QueryFindsMirrorImagesAndSkipsRecordsWithoutDepth) {
    const std::string labelOnly = u16(7) + key15(FREESTYLE, {7, 7, 6, 6}) + u16(1) + "w";
    write("DB", u32(2) + record(key15(FREESTYLE, {7, 7, 6, 7}), NONE, -42, 5) + labelOnly);
    const auto engine = start(ENGINE_F, {"DATABASE", "DB"});
    Lines replies = ask(*engine, {"START 15", "INFO USEDATABASE 1", "YXBOARD", "7,7,2", "DONE", "YXQUERYDATABASEALL",
                                  "7,7", "DONE"});
    ASSERT_GE(replies.size(), 3u);
    EXPECT_EQ(replies[0], "OK");
    EXPECT_EQ(replies[1], "MESSAGE DATABASE REFRESH");
    EXPECT_EQ(replies.back(), "MESSAGE DATABASE DONE");
    Lines found(replies.begin() + 2, replies.end() - 1);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Lines {"MESSAGE DATABASE 6 7 255 -42 5", "MESSAGE DATABASE 7 6 255 -42 5",
                             "MESSAGE DATABASE 7 8 255 -42 5", "MESSAGE DATABASE 8 7 255 -42 5"}));
    end(*engine);
}

TEST_F(DatabaseSession, EveryQueryReply) {
    write("DB", u32(1) + record(key15(FREESTYLE, {7, 7, 6, 7}), NONE, -42, 5));
    const Lines empty {"MESSAGE DATABASE REFRESH", "MESSAGE DATABASE DONE"};
    const Lines malformed {"ERROR x,y or DONE expected after YXQUERYDATABASEALL"};
    const Lines centre {"START 15", "YXBOARD", "7,7,2", "DONE"};
    // Black's five stands on the board: nothing is looked up.
    const Lines five {"START 15", "YXBOARD", "0,0,1", "0,2,2", "1,0,1", "1,2,2", "2,0,1", "2,2,2", "3,0,1", "3,2,2",
                      "4,0,1", "DONE"};
    const struct {
        std::vector<std::string> words;
        bool useDatabase;
        Lines setup;
        Lines query;
        Lines replies;
    } cases[] = {
        {{"DATABASE", "DB"}, false, centre, {"7,7", "DONE"}, {}},
        {{"DATABASE", "DB"}, true, centre, {"7,7,1"}, malformed},
        {{"DATABASE", "DB"}, true, centre, {"7,7", "7"}, malformed},
        {{}, true, centre, {"7,7", "DONE"}, empty},  // no database
        {{"DATABASE", "DB"}, true, five, {"7,7", "DONE"}, empty},
        {{"DATABASE", "DB"}, true, centre, {"DONE"}, empty},  // the empty game matches nothing
    };
    for (const auto& c : cases) {
        const auto engine = start(ENGINE_F, c.words);
        Lines lines = c.setup;
        if (c.useDatabase) lines.push_back("INFO USEDATABASE 1");
        lines.push_back("YXQUERYDATABASEALL");
        lines.insert(lines.end(), c.query.begin(), c.query.end());
        Lines replies = ask(*engine, lines);
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies.front(), "OK");
        EXPECT_EQ(Lines(replies.begin() + 1, replies.end()), c.replies) << c.query.front();
        end(*engine);
    }
}

// Before a search the learned results bound the root moves: a move known to win is the
// only one kept, a move known to lose is dropped. The position after the diagonal
// neighbour of the centre (its four images share the record) is stored.
TEST_F(DatabaseSession, LearnedResultsChooseAndDropRootMoves) {
    const std::string afterDiagonal = key15(FREESTYLE, {7, 7, 6, 6});
    const Lines diagonal {"6,6", "6,8", "8,6", "8,8"};
    for (const bool known_win : {true, false}) {
        write("DB", u32(1) + record(afterDiagonal, known_win ? 'w' : 'l', known_win ? -150 : 150, 4));
        const auto engine = start(ENGINE_F, {"DATABASE", "DB"});
        ask(*engine, {"START 15", "INFO USEDATABASE 1", "INFO MAX_DEPTH 2"});
        const std::string move = moveOf(askMove(*engine, {"TURN 7,7"}));
        const bool played = std::find(diagonal.begin(), diagonal.end(), move) != diagonal.end();
        EXPECT_EQ(played, known_win) << move;
        end(*engine);
    }
}

// Attaching saves the database attached before, when it learned something; one that
// cannot be saved stays attached until it can.
TEST_F(DatabaseSession, AttachingSavesThePreviousDatabaseFirst) {
    const auto engine = start(ENGINE_F);
    ask(*engine, {"START 15", "INFO USEDATABASE 1", "YXSETDATABASE", "First.db"});
    EXPECT_EQ(moveOf(askMove(*engine, {"BEGIN"})), "7,7");
    EXPECT_EQ(ask(*engine, {"YXSETDATABASE", "First.db"}), Lines {});  // saved, then read back
    const std::string first = contents("First.db");
    EXPECT_EQ(first.substr(0, 4), u32(1));
    EXPECT_EQ(ask(*engine, {"YXSETDATABASE", "Second.db", "INFO USEDATABASE 0"}), Lines {});
    EXPECT_FALSE(fs::exists(path("Second.db")));  // nothing learned: nothing written

    ask(*engine, {"INFO USEDATABASE 1", "YXSETDATABASE", "missing/Third.db"});
    EXPECT_EQ(moveOf(askMove(*engine, {"RESTART", "BEGIN"})), "7,7");
    const Lines refused = ask(*engine, {"YXSETDATABASE", "Fourth.db"});
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].rfind("ERROR cannot save the database missing/Third.db: ", 0), 0u) << refused[0];
    EXPECT_EQ(refused[1], "ERROR database Fourth.db not attached: missing/Third.db stays attached");
    fs::create_directory(path("missing"));
    EXPECT_EQ(ask(*engine, {"YXSETDATABASE", "Fourth.db"}), Lines {});
    EXPECT_EQ(contents("missing/Third.db").substr(0, 11), first.substr(0, 11));  // the centre position
    EXPECT_EQ(end(*engine), Lines {});
    EXPECT_FALSE(fs::exists(path("Fourth.db")));
}

// A database whose file was not read whole (here a folder stands at the path) can never
// be saved; attaching another one would drop what it learned, so it stays attached.
TEST_F(DatabaseSession, DatabaseNotReadWholeKeepsWhatItLearned) {
    fs::create_directory(path("adir"));
    const auto engine = start(ENGINE_F, {"DATABASE", "adir"});
    ask(*engine, {"START 15", "INFO USEDATABASE 1", "INFO MAX_DEPTH 2"});
    const std::string move = moveOf(askMove(*engine, {"TURN 7,7"}));
    ASSERT_TRUE(isMoveReply(move));
    const Lines refused = ask(*engine, {"YXSETDATABASE", "new.db"});
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].rfind("ERROR database adir not saved: ", 0), 0u) << refused[0];
    EXPECT_EQ(refused[1], "ERROR database new.db not attached: adir stays attached");

    // The first search's record still answers for its move (and its mirror images).
    const Lines query = ask(*engine, {"TAKEBACK " + move, "YXQUERYDATABASEALL", "7,7", "DONE"});
    std::string moveWords = move;
    moveWords[moveWords.find(',')] = ' ';
    ASSERT_GE(query.size(), 4u);
    EXPECT_EQ(query[0], "OK");
    EXPECT_EQ(query[1], "MESSAGE DATABASE REFRESH");
    EXPECT_EQ(query.back(), "MESSAGE DATABASE DONE");
    EXPECT_TRUE(std::any_of(query.begin(), query.end(), [&](const std::string& line) {
        return line.rfind("MESSAGE DATABASE " + moveWords + " 255 ", 0) == 0;
    }));

    const Lines atEnd = end(*engine);
    ASSERT_EQ(atEnd.size(), 1u);
    EXPECT_EQ(atEnd[0].rfind("ERROR database adir not saved: ", 0), 0u) << atEnd[0];
    EXPECT_FALSE(fs::exists(path("new.db")));
    EXPECT_TRUE(fs::is_directory(path("adir")));
}

// A folder at the path, a path in a missing folder and one inside a regular file are
// each answered with an ERROR naming the path, at the attach and at every save; the
// engine goes on, and nothing at the path is touched.
TEST_F(DatabaseSession, FileSystemErrorsAreAnsweredAndTheEngineGoesOn) {
    fs::create_directory(path("Folder"));
    write("plain", "x");
    for (const std::string name : {"Folder", "missing/DB", "plain/DB"}) {
        const auto engine = start(ENGINE_F);
        const Lines attach = ask(*engine, {"YXSETDATABASE", name});
        ASSERT_EQ(attach.size(), 1u);
        EXPECT_EQ(attach[0].rfind("ERROR cannot read the database " + name + ": ", 0), 0u) << attach[0];
        ask(*engine, {"START 15", "INFO USEDATABASE 1"});
        EXPECT_EQ(moveOf(askMove(*engine, {"BEGIN"})), "7,7");
        const Lines save = ask(*engine, {"INFO USEDATABASE 0"});
        ASSERT_EQ(save.size(), 1u);
        EXPECT_EQ(save[0].rfind("ERROR ", 0), 0u);
        EXPECT_NE(save[0].find(name), std::string::npos) << save[0];
        // Still running, and the records are still there to be saved at the end.
        EXPECT_EQ(ask(*engine, {"YXRESULT"}), (Lines {"MESSAGE RESULT NONE"}));
        const Lines atEnd = end(*engine);
        ASSERT_EQ(atEnd.size(), 1u) << name;
        EXPECT_NE(atEnd[0].find(name), std::string::npos);
    }
    EXPECT_TRUE(fs::is_directory(path("Folder")));
    EXPECT_EQ(contents("plain"), "x");

    // From the command line the same.
    const auto engine = start(ENGINE_F, {"DATABASE", "Folder"});
    EXPECT_EQ(ask(*engine, {}), (Lines {"ERROR cannot read the database Folder: not a regular file"}));
    end(*engine);
}

// A record longer than the loader's limit stops the load; what was learned is never
// written over that file, whose tail would be lost.
TEST_F(DatabaseSession, FileWithAnOverlongRecordIsNeverWrittenOver) {
    const std::string file = u32(2) + record(key15(FREESTYLE, {7, 7}), NONE, 0, 9)
                             + u16(1100) + std::string(1100, '\x01') + u16(0);
    write("DB", file);
    const auto engine = start(ENGINE_F, {"DATABASE", "DB"});
    EXPECT_EQ(ask(*engine, {}), (Lines {"ERROR database DB: record 2 is longer than 1024 bytes; read up to it, the "
                                        "file will not be written over"}));
    ask(*engine, {"START 15", "INFO USEDATABASE 1", "INFO MAX_DEPTH 2"});
    EXPECT_TRUE(isMoveReply(moveOf(askMove(*engine, {"TURN 7,7"}))));
    const Lines atEnd = end(*engine);
    ASSERT_EQ(atEnd.size(), 1u);
    EXPECT_EQ(atEnd[0].rfind("ERROR database DB not saved", 0), 0u) << atEnd[0];
    EXPECT_EQ(contents("DB"), file);
}

}  // namespace
}  // namespace tarvex::test
