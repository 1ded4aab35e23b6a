// The learned position database: records of searched positions, each a canonical key
// (rule build, board bounds, both players' stones) and a small value (label, score,
// depth), kept sorted in memory and in a file of little-endian records.
//
// File: u32 record count N, then N record images back to back. A record image is
// u16 K, K key bytes, u16 V, V value bytes. Key: rule byte, x bound, y bound, then
// the first player's stones and the second player's, each stone x then y, each group
// in ascending cell order. Value: label, i16 score, u16 depth; shorter values are legal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/board/build_rule.h"
#include "core/search/root_candidates.h"

namespace tarvex {

struct Board;

constexpr std::uint8_t DATABASE_RULE_BYTE = static_cast<std::uint8_t>(BUILD_RULE);
constexpr std::uint8_t DATABASE_LABEL_WIN = 'w';   // the side that made the last move wins
constexpr std::uint8_t DATABASE_LABEL_LOSS = 'l';  // it loses
constexpr std::uint8_t DATABASE_LABEL_NONE = 255;  // no proven result
constexpr std::uint16_t DATABASE_VALUE_SIZE = 5;
// The loader's limit; the engine's own records are at most 812 bytes (400 stones).
constexpr std::size_t DATABASE_MAX_RECORD_IMAGE = 1024;

// What a lookup gives; all zero when nothing is stored. Depth 0 means no usable record.
struct DatabaseValue {
    std::uint8_t label = 0;
    std::int16_t score = 0;
    std::uint16_t depth = 0;
};

// One record, held as its exact file image.
struct DatabaseRecord {
    std::vector<std::uint8_t> image;

    std::uint16_t keyLength() const { return u16At(0); }
    const std::uint8_t* key() const { return image.data() + 2; }
    std::uint16_t valueLength() const { return u16At(2 + std::size_t {keyLength()}); }
    const std::uint8_t* value() const { return image.data() + 4 + keyLength(); }

    DatabaseValue decodedValue() const;
    std::uint16_t depth() const { return decodedValue().depth; }

    // Each stores its field (low 16 bits of score and depth), first growing a value
    // shorter than DATABASE_VALUE_SIZE bytes to exactly that size with zeros.
    void setLabel(std::uint8_t label);
    void setScore(std::int32_t score);
    void setDepth(std::int32_t depth);

    // Shorter keys first; keys of equal length by their bytes, unsigned. Values take no part.
    bool keyLess(const DatabaseRecord& other) const;
    bool sameKey(const DatabaseRecord& other) const;

private:
    std::uint16_t u16At(std::size_t offset) const {
        return static_cast<std::uint16_t>(image[offset] | (image[offset + 1] << 8));
    }
    std::uint8_t* growValue();
};

inline bool recordKeyLess(const DatabaseRecord& a, const DatabaseRecord& b) { return a.keyLess(b); }

// Replaces the key by the smallest of its images under the board's symmetries (four on
// a rectangular board, eight on a square one). Keys shorter than 3 bytes or of even
// length stay as they are.
void canonicalizeRecord(DatabaseRecord& record);

// The canonical record of the position of these moves (even list places the first
// player's, odd ones the second's; walls count, colour bits are ignored), with a value
// of label 0, score 0 and depth 0.
DatabaseRecord makeDatabaseRecord(std::span<const std::uint32_t> moves, std::uint32_t xBound, std::uint32_t yBound);

// Of two records of one key, the one to keep: a proven result over an unproven one, of
// two proven the larger absolute score, of two unproven the greater depth; `stored` on
// a tie.
const DatabaseRecord& mergedRecord(const DatabaseRecord& stored, const DatabaseRecord& added);

class PositionDatabase {
public:
    explicit PositionDatabase(std::string path) : path_(std::move(path)) {}

    // Replaces the records by the file's. A missing file in an existing folder gives an
    // empty database. Returns the text of an ERROR reply, empty when all went well.
    // A file cut short keeps the records before the cut; a file out of key order is
    // put in order; a record over DATABASE_MAX_RECORD_IMAGE bytes stops the load, and
    // the file is then never saved over.
    std::string load();

    // The value stored under the record's key.
    DatabaseValue lookup(const DatabaseRecord& key) const;

    // Merges a record (its key canonicalised) into the sorted store: inserted when the
    // key is new, else the merge rule decides. Marks the database changed either way.
    void merge(DatabaseRecord record);

    // The records a search learned: the searched position when its result is proven,
    // and the position after the first move of each of the first `lineCount` best
    // lines. `board` holds the searched position.
    void storeSearchResults(const Board& board, const RootCandidateList& candidates, std::int32_t iterationDepth,
                            std::uint64_t lineIndex, std::uint64_t lineCount);

    // Writes the file when there is something new, the store is in order and a path
    // is set. Returns the text of an ERROR reply, empty when all went well.
    std::string saveIfConsistent();

    // Writes the file when there is something new: the new image goes to a temporary
    // file beside it, flushed to disk, then the previous file becomes the ".bak" and
    // the new one takes its place, so the path or its ".bak" always holds a whole file.
    // A failure leaves the files as they were and the database changed.
    std::string writeFile();

    const std::string& path() const { return path_; }
    const std::vector<DatabaseRecord>& records() const { return records_; }
    std::uint32_t recordCount() const { return recordCount_; }
    bool dirty() const { return dirty_; }

private:
    std::string path_;
    std::uint32_t recordCount_ = 0;
    bool dirty_ = false;
    // Set when the file at the path was not read whole (unreadable, not a regular file,
    // or a record too long to read): the rest of it is unknown here, so it must not be
    // written over.
    bool saveRefused_ = false;
    std::vector<DatabaseRecord> records_;
};

}  // namespace tarvex
