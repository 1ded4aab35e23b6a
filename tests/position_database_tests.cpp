// The position database on its own: keys and their symmetries, values, the merge
// rule, what a search stores, and loading and saving files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/database/position_database.h"
#include "core/search/score.h"
#include "support/child_program.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Packs a cell as x above five low bits of y, so y must stay below 32: at(7, 7) is 7 * 32 + 7 =
// 231. Bits 0x400 and up stay clear for the colour bits some tests add.
std::uint32_t at(std::uint32_t x, std::uint32_t y) { return x << 5 | y; }

// Copies keyLength() bytes starting at key(), so keys compare as plain byte vectors.
Bytes keyOf(const DatabaseRecord& record) { return {record.key(), record.key() + record.keyLength()}; }

DatabaseRecord recordOfMoves(const std::vector<std::uint32_t>& moves, std::uint32_t xBound, std::uint32_t yBound) {
    return makeDatabaseRecord(moves, xBound, yBound);
}

// A record image from its key and value bytes.
DatabaseRecord recordOf(const Bytes& key, const Bytes& value) {
    // The image is the key and then the value, each as a two-byte length with the low byte first,
    // followed by its bytes. Key {0, 15, 15} and value {1} give 3, 0, 0, 15, 15, 1, 0, 1. No check
    // or reordering is applied, so tests can build keys the engine would never make.
    DatabaseRecord record;
    for (const Bytes* part : {&key, &value}) {
        record.image.push_back(static_cast<std::uint8_t>(part->size()));
        record.image.push_back(static_cast<std::uint8_t>(part->size() >> 8));
        for (const std::uint8_t byte : *part) record.image.push_back(byte);
    }
    return record;
}

// A value of label, score and depth as the engine writes it.
Bytes valueOf(std::uint8_t label, std::int16_t score, std::uint16_t depth) {
    // The score goes through uint16_t to keep its two's-complement bits: -3 becomes 0xFFFD and is
    // written FD FF. The five bytes are label, score low, score high, depth low, depth high.
    const auto s = static_cast<std::uint16_t>(score);
    return {label, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(depth),
            static_cast<std::uint8_t>(depth >> 8)};
}

// A database file of the count word and the images.
std::string fileOf(std::uint32_t count, const std::vector<DatabaseRecord>& records) {
    // The count word is four bytes with the low byte first, taken from the argument rather than
    // from records.size(). Tests use this to write files whose count disagrees with the records
    // that follow.
    std::string bytes {static_cast<char>(count), static_cast<char>(count >> 8), static_cast<char>(count >> 16),
                       static_cast<char>(count >> 24)};
    for (const DatabaseRecord& record : records) bytes.append(record.image.begin(), record.image.end());
    return bytes;
}

// ---- Keys ----

TEST(DatabaseKey, EmptyPositionIsRuleAndBounds) {
    const DatabaseRecord record = makeDatabaseRecord({}, 15, 20);
    // The image is 12 bytes: a two-byte key length of 3, the key (rule byte, x bound, y bound), a
    // two-byte value length of 5, and five zero bytes.
    EXPECT_EQ(record.image, (Bytes {3, 0, DATABASE_RULE_BYTE, 15, 20, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DATABASE_RULE_BYTE, static_cast<std::uint8_t>(BUILD_RULE));
}

TEST(DatabaseKey, GroupsByListPlaceSortedByCell) {
    // First player (7,7) and (3,9); second (8,8) and (2,2). Walls count by their place;
    // colour bits are ignored. Of the four images on 15 x 20 the position as given is
    // the smallest: (3,9),(7,7) / (2,2),(8,8); mirrored in x it would begin (7,7).
    const std::vector<std::uint32_t> moves {at(7, 7) | 0x400, at(8, 8) | 0x800, at(3, 9), at(2, 2) | 0xC00};
    // Moves alternate between the two groups. Indices 0 and 2 form the first group and 1 and 3 the
    // second. Within a group stones sort by cell: at(3, 9) = 105 comes before at(7, 7) = 231, and
    // at(2, 2) = 66 before at(8, 8) = 264.
    const DatabaseRecord record = makeDatabaseRecord(moves, 15, 20);
    EXPECT_EQ(keyOf(record), (Bytes {DATABASE_RULE_BYTE, 15, 20, 3, 9, 7, 7, 2, 2, 8, 8}));
    // Each stone adds its x and y bytes to the key, so the image grows by two bytes a move beyond
    // the 12 of the empty position.
    EXPECT_EQ(record.image.size(), 12u + 2 * moves.size());
}

// Every image of a position under the board's symmetries, as move lists.
std::vector<std::vector<std::uint32_t>> imagesOf(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& stones,
                                                 std::uint32_t xBound, std::uint32_t yBound) {
    // The first four entries of all[] are identity, mirror in x, mirror in y, and both. The last
    // four exchange the axes and are used only on a square board.
    std::vector<std::vector<std::uint32_t>> images(xBound == yBound ? 8 : 4);
    for (const auto& [x, y] : stones) {
        // Mirrored coordinates: on 15 x 20, x = 2 maps to mx = 12 and y = 13 maps to my = 6.
        const std::uint32_t mx = xBound - 1 - x;
        const std::uint32_t my = yBound - 1 - y;
        const std::uint32_t all[] = {at(x, y), at(mx, y), at(x, my), at(mx, my),
                                     at(y, x), at(my, mx), at(my, x), at(y, mx)};
        // Each stone lands in the same slot of every image, so move order and group membership
        // match across the images.
        for (std::size_t i = 0; i < images.size(); ++i) images[i].push_back(all[i]);
    }
    return images;
}

TEST(DatabaseKey, MirrorImagesShareOneKey) {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> stones {{7, 7}, {7, 8}, {9, 4}, {2, 13}, {5, 5}};
    for (const auto& [xBound, yBound] : {std::pair {15u, 15u}, std::pair {15u, 20u}, std::pair {20u, 15u}}) {
        const auto images = imagesOf(stones, xBound, yBound);
        // Every image, not only images[0], must map to this key; the stream output names the board
        // that failed.
        const Bytes key = keyOf(makeDatabaseRecord(images[0], xBound, yBound));
        for (const auto& image : images)
            EXPECT_EQ(keyOf(makeDatabaseRecord(image, xBound, yBound)), key) << xBound << "x" << yBound;
    }
    // On a rectangle the axes are never exchanged.
    EXPECT_NE(keyOf(recordOfMoves({at(1, 2)}, 15, 20)), keyOf(recordOfMoves({at(2, 1)}, 15, 20)));
}

TEST(DatabaseKey, OrderWithinAGroupDoesNotCountButTheGroupDoes) {
    // Here the first group is {(3,3), (4,6)} and the second is {(9,9)}. The next line only
    // reorders the first group, so the key is unchanged. The line after moves (3,3) into the
    // second group, so the key differs.
    const Bytes key = keyOf(recordOfMoves({at(3, 3), at(9, 9), at(4, 6)}, 15, 15));
    EXPECT_EQ(keyOf(recordOfMoves({at(4, 6), at(9, 9), at(3, 3)}, 15, 15)), key);
    EXPECT_NE(keyOf(recordOfMoves({at(9, 9), at(3, 3), at(4, 6)}, 15, 15)), key);
}

TEST(DatabaseKey, ForeignKeysOfEvenOrShortLengthStayAsTheyAre) {
    // All four keys have even length, and the shortest ones stop before any stone.
    // canonicalizeRecord must return each of them byte for byte.
    for (const Bytes& key : {Bytes {}, Bytes {0, 15}, Bytes {0, 15, 15, 14}, Bytes {0, 15, 15, 14, 14, 1}}) {
        DatabaseRecord record = recordOf(key, {});
        canonicalizeRecord(record);
        EXPECT_EQ(keyOf(record), key);
    }
    // Odd foreign keys with stones off their own bounds are mapped without harm.
    DatabaseRecord odd = recordOf({0, 0, 3, 200, 255, 31, 0}, {});
    canonicalizeRecord(odd);
    EXPECT_EQ(odd.keyLength(), 7);
}

// ---- Values ----

TEST(DatabaseValue, ShortValuesReadAsLabelOnlyAndGrowWhenSet) {
    DatabaseRecord record = recordOf({0, 15, 15}, {DATABASE_LABEL_WIN});
    // A one-byte value carries only the label, so score and depth read as 0.
    const DatabaseValue value = record.decodedValue();
    EXPECT_EQ(value.label, DATABASE_LABEL_WIN);
    EXPECT_EQ(value.score, 0);
    EXPECT_EQ(value.depth, 0);
    // Setting a field on a short value lengthens it to DATABASE_VALUE_SIZE and keeps the label
    // already there.
    record.setScore(-300);
    EXPECT_EQ(record.valueLength(), DATABASE_VALUE_SIZE);
    EXPECT_EQ(record.decodedValue().label, DATABASE_LABEL_WIN);
    EXPECT_EQ(record.decodedValue().score, -300);
    EXPECT_EQ(recordOf({0, 15, 15}, {}).decodedValue().label, 0);
    // A longer value keeps its tail.
    DatabaseRecord longer = recordOf({0, 15, 15}, {1, 2, 3, 4, 5, 6, 7});
    // The depth occupies value bytes 3 and 4, low byte first, so 0x0102 writes 2, 1. Bytes 0 to 2
    // and the tail 6, 7 keep their values.
    longer.setDepth(0x0102);
    EXPECT_EQ(Bytes(longer.value(), longer.value() + longer.valueLength()), (Bytes {1, 2, 3, 2, 1, 6, 7}));
}

TEST(DatabaseMerge, ProvenBeatsUnprovenThenFartherFromZeroThenDeeper) {
    const Bytes key {0, 15, 15, 7, 7};
    const auto with = [&](std::uint8_t label, std::int16_t score, std::uint16_t depth) {
        return recordOf(key, valueOf(label, score, depth));
    };
    // The stored record in the first four cases is proven with magnitude WIN_SCORE - 10.
    const DatabaseRecord lossStored = with(DATABASE_LABEL_LOSS, WIN_SCORE - 10, 8);
    const struct {
        DatabaseRecord stored;
        DatabaseRecord added;
        bool addedKept;
    } cases[] = {
        {lossStored, with(DATABASE_LABEL_NONE, 5, 30), false},
        {lossStored, with(DATABASE_LABEL_WIN, -(WIN_SCORE - 5), 2), true},
        {lossStored, with(DATABASE_LABEL_WIN, -(WIN_SCORE - 10), 20), false},  // a tie keeps the stored one
        {lossStored, recordOf(key, {DATABASE_LABEL_WIN}), false},              // decided, but no score
        {with(DATABASE_LABEL_NONE, 5, 30), with(DATABASE_LABEL_WIN, -31700, 1), true},
        {with(DATABASE_LABEL_NONE, 5, 9), with(DATABASE_LABEL_NONE, 7, 10), true},
        {with(DATABASE_LABEL_NONE, 5, 10), with(DATABASE_LABEL_NONE, 7, 10), false},
        {recordOf(key, {}), with(DATABASE_LABEL_NONE, 7, 1), true},
    };
    for (const auto& c : cases) {
        // mergedRecord returns a reference to one of its two arguments, so the winner is
        // identified by address. The cases show this order: a proven record beats an open one;
        // between the proven ones a larger magnitude wins; between open ones a greater depth wins
        // (depth 10 over 9). An equal magnitude or an equal depth keeps the stored record. An
        // empty stored value counts as depth 0.
        const DatabaseRecord& kept = mergedRecord(c.stored, c.added);
        EXPECT_EQ(&kept == &c.added, c.addedKept) << int(c.added.decodedValue().score);
    }
}

// ---- What a search stores ----

class StoredResults : public testing::Test {
protected:
    // A searched position: opponent's stone at the centre of 15 x 15, own to move.
    StoredResults() : board_(std::make_unique<Board>(15, 15)) { board_->playMove(at(7, 7) | OPPONENT_STONE_BITS); }

    // Appends a root move with own-stone bits. previousScore is the score from the prior
    // iteration, which storing falls back on when score is -SCORE_LIMIT.
    RootCandidate& candidate(std::uint32_t x, std::uint32_t y, std::int32_t score, std::int32_t previous) {
        RootCandidate& c = appendRootCandidate(candidates_, at(x, y) | OWN_STONE_BITS);
        c.score = score;
        c.previousScore = previous;
        return c;
    }

    // The value stored for the position after the own move at (x, y), or for the
    // searched position itself.
    DatabaseValue after(std::uint32_t x, std::uint32_t y) const {
        // The key ignores colour bits, so plain cells build it. (7,7) goes in the first group and
        // the own move in the second.
        return database_.lookup(recordOfMoves({at(7, 7), at(x, y)}, 15, 15));
    }
    DatabaseValue root() const { return database_.lookup(recordOfMoves({at(7, 7)}, 15, 15)); }

    std::unique_ptr<Board> board_;
    RootCandidateList candidates_;
    // This database is never loaded or saved by these tests; it is used only in memory.
    PositionDatabase database_ {""};
};

TEST_F(StoredResults, OpenScoreStoresOnlyTheBestMovesPosition) {
    // The list is in order of score, so the first candidate is the best line.
    candidate(7, 8, 120, 80);
    candidate(8, 8, 40, 60);
    // With a line count of 1 only the best candidate is stored, under the position after its move.
    // Its score is negated, 120 becomes -120, and depth 7 is stored unchanged.
    database_.storeSearchResults(*board_, candidates_, 7, 1, 1);
    ASSERT_EQ(database_.recordCount(), 1u);
    const DatabaseValue value = after(7, 8);
    EXPECT_EQ(value.label, DATABASE_LABEL_NONE);
    EXPECT_EQ(value.score, -120);
    EXPECT_EQ(value.depth, 7);
    EXPECT_TRUE(database_.dirty());
}

TEST_F(StoredResults, ProvenScoreStoresTheSearchedPositionToo) {
    candidate(7, 8, WIN_SCORE - 10, 0);
    // A proven best score also stores the searched position. Its score is the move's score negated
    // and moved one step toward zero: WIN_SCORE - 10 becomes -(WIN_SCORE - 9). Its depth is one
    // more, 12 + 1 = 13.
    database_.storeSearchResults(*board_, candidates_, 12, 1, 1);
    EXPECT_EQ(database_.recordCount(), 2u);
    const DatabaseValue rootValue = root();
    EXPECT_EQ(rootValue.label, DATABASE_LABEL_LOSS);
    EXPECT_EQ(rootValue.score, -(WIN_SCORE - 9));
    EXPECT_EQ(rootValue.depth, 13);
    const DatabaseValue moveValue = after(7, 8);
    EXPECT_EQ(moveValue.label, DATABASE_LABEL_WIN);
    EXPECT_EQ(moveValue.score, -(WIN_SCORE - 10));
}

TEST_F(StoredResults, ProvenLossBoundaryIsLabelledOpen) {
    // -PROVEN_SCORE negated is PROVEN_SCORE, and one step toward zero gives PROVEN_SCORE - 1. The
    // searched position is still stored, but with the open label, while the move's own record is
    // labelled a loss.
    candidate(7, 8, -PROVEN_SCORE, 0);
    database_.storeSearchResults(*board_, candidates_, 5, 1, 1);
    EXPECT_EQ(root().label, DATABASE_LABEL_NONE);
    EXPECT_EQ(root().score, PROVEN_SCORE - 1);
    EXPECT_EQ(after(7, 8).label, DATABASE_LABEL_LOSS);
}

TEST_F(StoredResults, LinesNotReachedCountWithThePreviousIteration) {
    candidate(7, 8, 50, 30);
    candidate(8, 8, 20, 25);
    candidate(5, 7, -SCORE_LIMIT, 10);
    candidate(9, 9, 0, -SCORE_LIMIT);  // beyond the line count
    // Three lines are stored; the fourth candidate falls beyond the line count and is skipped.
    database_.storeSearchResults(*board_, candidates_, 9, 1, 3);
    EXPECT_EQ(database_.recordCount(), 3u);
    EXPECT_EQ(after(7, 8).depth, 9);
    EXPECT_EQ(after(8, 8).score, -20);
    // (5,7) was not reached this iteration, so its previous score of 10 is stored as -10, one ply
    // shallower at 9 - 1 = 8.
    EXPECT_EQ(after(5, 7).score, -10);
    EXPECT_EQ(after(5, 7).depth, 8);

    // At depth 1 a line not reached is not stored; a never-scored line neither.
    PositionDatabase shallow {""};
    // At depth 1 with 0 as the fourth argument, only one record results from the same list.
    shallow.storeSearchResults(*board_, candidates_, 1, 0, 3);
    EXPECT_EQ(shallow.recordCount(), 1u);
    PositionDatabase unscored {""};
    // The only line counted is left at -SCORE_LIMIT, and no record is stored despite its previous
    // score of 30.
    candidates_[0].score = -SCORE_LIMIT;
    unscored.storeSearchResults(*board_, candidates_, 4, 0, 1);
    EXPECT_EQ(unscored.recordCount(), 0u);
}

// A position with nothing to search (a full board) answers the empty move unscored:
// that is no proven result and stores nothing.
TEST_F(StoredResults, UnsearchedEmptyMoveStoresNothing) {
    RootCandidateList empty;
    // Move 0 stands for the empty move. At depth 0 neither a record nor the changed flag results.
    appendRootCandidate(empty, 0);
    database_.storeSearchResults(*board_, empty, 0, 0, 1);
    EXPECT_EQ(database_.recordCount(), 0u);
    EXPECT_FALSE(database_.dirty());
}

TEST_F(StoredResults, MergingKeepsTheListSortedAndMarksItChangedEvenWhenKept) {
    candidate(7, 8, 120, 80);
    database_.storeSearchResults(*board_, candidates_, 7, 1, 1);
    candidates_.clear();
    // Relative to the centre, (6,7) is (7,8) reflected across the anti-diagonal: at(14 - 8, 14 -
    // 7). It therefore shares a key, and the depth-7 record outlasts the depth-6 one.
    candidate(6, 7, 90, 80);  // a mirror image of (7,8) around the centre: one record
    database_.storeSearchResults(*board_, candidates_, 6, 1, 1);
    EXPECT_EQ(database_.recordCount(), 1u);
    EXPECT_EQ(after(7, 8).score, -120);  // the deeper one stays
    for (std::uint32_t x = 0; x < 15; ++x) {
        candidates_.clear();
        // This loop plays fifteen moves on row 7, using (7,0) in place of the occupied centre.
        // Mirror pairs such as (6,7) and (8,7) merge into single records, while the new keys must
        // be inserted in key order.
        candidate(x, x == 7 ? 0 : 7, 10, 0);
        database_.storeSearchResults(*board_, candidates_, 3, 1, 1);
    }
    EXPECT_TRUE(std::is_sorted(database_.records().begin(), database_.records().end(), recordKeyLess));
    // recordCount() must agree with the vector's size after the merges.
    EXPECT_EQ(database_.recordCount(), database_.records().size());
}

// ---- Files ----

class DatabaseFile : public testing::Test {
protected:
    ~DatabaseFile() override {
        std::error_code ignored;
        // Errors are ignored so that cleanup cannot throw from the destructor.
        fs::remove_all(folder_, ignored);
    }

    std::string contents(const std::string& name) const {
        // A missing file reads as "(none)", which fails any comparison against expected bytes.
        return test::readFile(path(name)).value_or("(none)");
    }
    void write(const std::string& name, const std::string& bytes) const {
        // The binary mode writes the bytes unaltered, and the temporary stream closes the file by
        // the end of the statement.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    const std::string folder_ = test::makeTemporaryFolder();
    // Both keys use rule byte 0 and are taken as given. The one-stone key is a prefix of the
    // two-stone key, so first_ sorts before second_.
    const DatabaseRecord first_ = recordOf({0, 15, 15, 7, 7}, valueOf(DATABASE_LABEL_NONE, -3, 4));
    const DatabaseRecord second_ = recordOf({0, 15, 15, 7, 7, 6, 7}, valueOf(DATABASE_LABEL_WIN, -31990, 9));
};

TEST_F(DatabaseFile, FirstSaveMakesTheFileAndLaterSavesKeepABackup) {
    PositionDatabase database(path("DB.bin"));
    // A file that does not exist loads as an empty database with no error.
    EXPECT_EQ(database.load(), "");
    EXPECT_EQ(database.recordCount(), 0u);
    database.merge(first_);
    EXPECT_EQ(database.saveIfConsistent(), "");
    EXPECT_EQ(contents("DB.bin"), fileOf(1, {first_}));
    // No earlier file existed, so no backup is made.
    EXPECT_FALSE(fs::exists(path("DB.bin.bak")));
    EXPECT_FALSE(database.dirty());

    // Nothing new: nothing written.
    fs::remove(path("DB.bin"));
    EXPECT_EQ(database.saveIfConsistent(), "");
    EXPECT_FALSE(fs::exists(path("DB.bin")));

    write("DB.bin", fileOf(1, {first_}));
    database.merge(second_);
    EXPECT_EQ(database.saveIfConsistent(), "");
    // The file on disk before this save becomes the backup, and the temporary file does not
    // remain.
    EXPECT_EQ(contents("DB.bin.bak"), fileOf(1, {first_}));
    EXPECT_EQ(contents("DB.bin"), fileOf(2, {first_, second_}));
    EXPECT_FALSE(fs::exists(path("DB.bin.tmp")));

    PositionDatabase reloaded(path("DB.bin"));
    EXPECT_EQ(reloaded.load(), "");
    EXPECT_EQ(reloaded.lookup(second_).score, -31990);
    // Loading alone does not mark the database changed.
    EXPECT_FALSE(reloaded.dirty());
}

TEST_F(DatabaseFile, ShortFileKeepsTheWholeRecordsAndSavesTheTrueCount) {
    const DatabaseRecord third = recordOf({0, 15, 15, 8, 8}, valueOf(DATABASE_LABEL_NONE, 1, 1));
    // The count word claims 10 records, but only three whole ones follow, then a single stray
    // byte.
    std::string bytes = fileOf(10, {first_, second_, third});
    bytes += "\x05";  // a cut fourth record
    write("DB", bytes);
    PositionDatabase database(path("DB"));
    EXPECT_EQ(database.load(), "");
    EXPECT_EQ(database.recordCount(), 3u);
    EXPECT_FALSE(database.dirty());
    database.merge(recordOf({0, 15, 15, 9, 9}, valueOf(DATABASE_LABEL_NONE, 1, 1)));
    EXPECT_EQ(database.saveIfConsistent(), "");
    // The saved count is the true one, 3 loaded plus 1 merged, rather than the 10 that was read.
    EXPECT_EQ(contents("DB").substr(0, 4), std::string("\x04\0\0\0", 4));

    // An empty file, a file shorter than the count word, and a count of zero all load as no
    // records and no error.
    for (const std::string& empty : {std::string(), std::string("\x01\x02", 2), std::string(4, '\0')}) {
        write("E", empty);
        PositionDatabase none(path("E"));
        EXPECT_EQ(none.load(), "");
        EXPECT_EQ(none.recordCount(), 0u);
    }
}

TEST_F(DatabaseFile, EqualNeighboursStayAndKeysOutOfOrderAreSortedAndMerged) {
    write("equal", fileOf(2, {first_, first_}));
    PositionDatabase equal(path("equal"));
    EXPECT_EQ(equal.load(), "");
    // Two equal neighbouring keys both stay after load and both are written back.
    EXPECT_EQ(equal.recordCount(), 2u);
    equal.merge(second_);
    EXPECT_EQ(equal.saveIfConsistent(), "");
    EXPECT_EQ(contents("equal"), fileOf(3, {first_, first_, second_}));

    // Another program's file, out of order, one key twice: the deeper record stays.
    const DatabaseRecord deeperFirst = recordOf({0, 15, 15, 7, 7}, valueOf(DATABASE_LABEL_NONE, 8, 6));
    write("unordered", fileOf(3, {second_, first_, deeperFirst}));
    PositionDatabase unordered(path("unordered"));
    EXPECT_EQ(unordered.load(), "");
    // The out-of-order file is sorted, and its duplicate key is merged: deeperFirst, at depth 6,
    // beats first_ at depth 4.
    EXPECT_EQ(unordered.recordCount(), 2u);
    EXPECT_EQ(unordered.lookup(first_).depth, 6);
    const DatabaseRecord third = recordOf({0, 15, 15, 6, 6}, valueOf(DATABASE_LABEL_NONE, 1, 1));
    unordered.merge(third);
    EXPECT_EQ(unordered.saveIfConsistent(), "");
    // Keys order byte by byte: (6,6) comes before (7,7), which comes before (7,7),(6,7).
    EXPECT_EQ(contents("unordered"), fileOf(3, {third, deeperFirst, second_}));
}

TEST_F(DatabaseFile, RecordOverTheLimitStopsTheLoadAndTheFileIsNeverWrittenOver) {
    const DatabaseRecord huge = recordOf(Bytes(1000, 1), Bytes(100, 2));
    // Counting both length words, the first image is 1000 + 100 + 4 = 1104 bytes and the second is
    // 1021 + 4 = 1025. Both exceed the 1024 limit.
    for (const DatabaseRecord& tooLong : {huge, recordOf(Bytes(1021, 1), {})}) {
        const std::string bytes = fileOf(3, {first_, tooLong, second_});
        write("big", bytes);
        PositionDatabase database(path("big"));
        const std::string error = database.load();
        // Records are numbered from 1 in the message. Loading stops at the long record and keeps
        // only the one before it.
        EXPECT_EQ(error.rfind("ERROR database " + path("big") + ": record 2 is longer than 1024 bytes", 0), 0u)
            << error;
        EXPECT_EQ(database.recordCount(), 1u);
        EXPECT_EQ(database.lookup(first_).depth, 4);
        database.merge(second_);
        // After a load stopped this way, saving is refused: the file keeps its original bytes and
        // the database stays changed.
        EXPECT_EQ(database.saveIfConsistent().rfind("ERROR database " + path("big") + " not saved", 0), 0u);
        EXPECT_EQ(contents("big"), bytes);
        EXPECT_TRUE(database.dirty());
    }
    // The largest image the loader takes.
    write("edge", fileOf(1, {recordOf(Bytes(1020, 1), {})}));
    PositionDatabase edge(path("edge"));
    EXPECT_EQ(edge.load(), "");
    EXPECT_EQ(edge.recordCount(), 1u);
}

// A folder standing at the path, a path in a missing folder or inside a regular file:
// each is an ERROR naming the path, the records stay in memory, and a failed save
// leaves the previous file as it was.
TEST_F(DatabaseFile, FileSystemErrorsAreReportedAndLoseNothing) {
    fs::create_directory(path("folder"));
    write("plain", "x");
    // The three paths are a directory, a file in a missing folder, and a file inside a regular
    // file.
    for (const std::string& name : {std::string("folder"), std::string("missing/DB"), std::string("plain/DB")}) {
        PositionDatabase database(path(name));
        const std::string loadError = database.load();
        EXPECT_EQ(loadError.rfind("ERROR cannot read the database " + path(name) + ": ", 0), 0u) << loadError;
        database.merge(first_);
        const std::string saveError = database.saveIfConsistent();
        EXPECT_EQ(saveError.rfind("ERROR ", 0), 0u) << saveError;
        EXPECT_NE(saveError.find(path(name)), std::string::npos) << saveError;
        EXPECT_TRUE(database.dirty());
        // The merged record is still in memory after the failed save.
        EXPECT_EQ(database.lookup(first_).depth, 4);
    }
    EXPECT_TRUE(fs::is_directory(path("folder")));
    EXPECT_FALSE(fs::exists(path("folder.bak")));

    // The new image cannot be made: the previous file and its backup stay.
    write("DB", fileOf(1, {first_}));
    write("DB.bak", "old");
    // A directory standing at DB.tmp blocks writing the new image.
    fs::create_directory(path("DB.tmp"));
    PositionDatabase database(path("DB"));
    EXPECT_EQ(database.load(), "");
    database.merge(second_);
    EXPECT_NE(database.saveIfConsistent(), "");
    EXPECT_EQ(contents("DB"), fileOf(1, {first_}));
    EXPECT_EQ(contents("DB.bak"), "old");
    fs::remove(path("DB.tmp"));
    // The database is still marked changed, so the save is retried once DB.tmp is gone.
    EXPECT_EQ(database.saveIfConsistent(), "");  // still changed: the next save writes it
    EXPECT_EQ(contents("DB"), fileOf(2, {first_, second_}));
}

}  // namespace
}  // namespace tarvex
