#include "core/database/position_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/board/board.h"
#include "core/search/score.h"

namespace tarvex {

namespace {

// ---- Keys ----

constexpr std::size_t KEY_HEADER_SIZE = 3;  // rule byte, x bound, y bound

struct KeyStone {
    std::uint8_t x;
    std::uint8_t y;
};

inline bool cellOrder(const KeyStone& a, const KeyStone& b) {
    return a.x * BOARD_STRIDE + a.y < b.x * BOARD_STRIDE + b.y;
}

// The image of (x, y) under one of the board's symmetries; the transforms that exchange
// the axes (3, 4, 6, 7) are only used on a square board. Foreign keys may hold any
// bytes, so the arithmetic wraps like the bytes it ends in.
KeyStone imageOf(int transform, KeyStone stone, std::uint8_t xBound, std::uint8_t yBound) {
    const auto x = stone.x;
    const auto y = stone.y;
    const auto mirroredX = static_cast<std::uint8_t>(xBound - 1 - x);
    const auto mirroredY = static_cast<std::uint8_t>(yBound - 1 - y);
    switch (transform) {
        case 1: return {mirroredX, y};
        case 2: return {x, mirroredY};
        case 3: return {y, x};
        case 4: return {mirroredY, static_cast<std::uint8_t>(yBound - 1 - x)};
        case 5: return {mirroredX, mirroredY};
        case 6: return {mirroredY, x};
        case 7: return {y, static_cast<std::uint8_t>(yBound - 1 - x)};
        default: return stone;
    }
}

std::uint16_t readU16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }

void writeU16(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

int compareKeys(const DatabaseRecord& a, const DatabaseRecord& b) {
    const std::uint16_t lengthA = a.keyLength();
    const std::uint16_t lengthB = b.keyLength();
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    return std::memcmp(a.key(), b.key(), lengthA);
}

// ---- The merge rule ----

bool isDecided(const DatabaseRecord& record) {
    if (record.valueLength() == 0) return false;
    const std::uint8_t label = record.value()[0];
    return label == DATABASE_LABEL_WIN || label == DATABASE_LABEL_LOSS;
}

int absoluteScore(const DatabaseRecord& record) {
    if (record.valueLength() < DATABASE_VALUE_SIZE) return 0;
    return std::abs(static_cast<int>(record.decodedValue().score));
}

// ---- Labels ----

std::uint8_t labelOf(std::int32_t value) {
    if (value >= PROVEN_SCORE) return DATABASE_LABEL_WIN;
    if (value <= -PROVEN_SCORE) return DATABASE_LABEL_LOSS;
    return DATABASE_LABEL_NONE;
}

// Scores a search can give; the unset mark of a root candidate lies beyond.
bool isSearchScore(std::int32_t score) { return score >= -WIN_SCORE && score <= WIN_SCORE; }

// ---- Files ----

std::string systemMessage(int error) { return std::generic_category().message(error); }

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Reads a file in large blocks: loading a big database makes few system calls.
class FileReader {
public:
    explicit FileReader(int fd) : fd_(fd) {}

    // Fills `out` with the next n bytes; false when the file ends first or a read fails
    // (then `error` holds the errno).
    bool read(std::uint8_t* out, std::size_t n) {
        while (n > 0) {
            if (begin_ == end_ && !refill()) return false;
            const std::size_t part = std::min(n, end_ - begin_);
            std::memcpy(out, buffer_.data() + begin_, part);
            begin_ += part;
            out += part;
            n -= part;
        }
        return true;
    }

    int error = 0;

private:
    bool refill() {
        for (;;) {
            const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
            if (got > 0) {
                begin_ = 0;
                end_ = static_cast<std::size_t>(got);
                return true;
            }
            if (got == 0) return false;
            if (errno != EINTR) {
                error = errno;
                return false;
            }
        }
    }

    int fd_;
    std::array<std::uint8_t, 1 << 16> buffer_ {};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Writes a file in large blocks and remembers the first failure.
class FileWriter {
public:
    explicit FileWriter(int fd) : fd_(fd) { buffer_.reserve(CAPACITY); }

    void write(const std::uint8_t* bytes, std::size_t n) {
        if (buffer_.size() + n > CAPACITY) flush();
        if (n > CAPACITY) {
            writeAll(bytes, n);
        } else {
            buffer_.insert(buffer_.end(), bytes, bytes + n);
        }
    }

    // Empties the buffer; true when every byte so far reached the file.
    bool flush() {
        writeAll(buffer_.data(), buffer_.size());
        buffer_.clear();
        return error == 0;
    }

    int error = 0;

private:
    static constexpr std::size_t CAPACITY = 1 << 20;

    void writeAll(const std::uint8_t* bytes, std::size_t n) {
        while (n > 0 && error == 0) {
            const ssize_t written = ::write(fd_, bytes, n);
            if (written < 0) {
                if (errno != EINTR) error = errno;
                continue;
            }
            bytes += written;
            n -= static_cast<std::size_t>(written);
        }
    }

    int fd_;
    std::vector<std::uint8_t> buffer_;
};

// Flushes a folder's entries (names made, renamed or removed) to disk. File systems
// that cannot sync a folder say so with EINVAL; their entries need nothing more.
int syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}

}  // namespace

// ---- DatabaseRecord ----

DatabaseValue DatabaseRecord::decodedValue() const {
    DatabaseValue decoded;
    const std::uint16_t length = valueLength();
    const std::uint8_t* bytes = value();
    if (length >= 1) decoded.label = bytes[0];
    if (length >= DATABASE_VALUE_SIZE) {
        decoded.score = static_cast<std::int16_t>(readU16(bytes + 1));
        decoded.depth = readU16(bytes + 3);
    }
    return decoded;
}

std::uint8_t* DatabaseRecord::growValue() {
    const std::size_t valueOffset = 4 + std::size_t {keyLength()};
    if (valueLength() < DATABASE_VALUE_SIZE) {
        image.resize(valueOffset + DATABASE_VALUE_SIZE, 0);
        writeU16(image.data() + valueOffset - 2, DATABASE_VALUE_SIZE);
    }
    return image.data() + valueOffset;
}

void DatabaseRecord::setLabel(std::uint8_t label) { growValue()[0] = label; }

void DatabaseRecord::setScore(std::int32_t score) { writeU16(growValue() + 1, static_cast<std::uint32_t>(score)); }

void DatabaseRecord::setDepth(std::int32_t depth) { writeU16(growValue() + 3, static_cast<std::uint32_t>(depth)); }

bool DatabaseRecord::keyLess(const DatabaseRecord& other) const { return compareKeys(*this, other) < 0; }

bool DatabaseRecord::sameKey(const DatabaseRecord& other) const { return compareKeys(*this, other) == 0; }

// ---- Keys ----

void canonicalizeRecord(DatabaseRecord& record) {
    const std::size_t keyLength = record.keyLength();
    if (keyLength < KEY_HEADER_SIZE || keyLength % 2 == 0) return;
    std::uint8_t* key = record.image.data() + 2;
    const std::uint8_t xBound = key[1];
    const std::uint8_t yBound = key[2];
    const std::size_t stoneCount = (keyLength - KEY_HEADER_SIZE) / 2;
    if (stoneCount == 0) return;
    const std::size_t firstGroupSize = (stoneCount + 1) / 2;

    std::vector<KeyStone> stones(stoneCount);
    std::memcpy(stones.data(), key + KEY_HEADER_SIZE, stoneCount * 2);
    std::vector<KeyStone> best;
    std::vector<KeyStone> image(stoneCount);
    const int transformCount = xBound == yBound ? 8 : 4;
    // On a rectangle the transforms that keep the axes are 0, 1, 2 and 5.
    static constexpr int RECTANGLE_TRANSFORMS[] = {0, 1, 2, 5};
    for (int i = 0; i < transformCount; ++i) {
        const int transform = transformCount == 8 ? i : RECTANGLE_TRANSFORMS[i];
        for (std::size_t s = 0; s < stoneCount; ++s) image[s] = imageOf(transform, stones[s], xBound, yBound);
        std::sort(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(firstGroupSize), cellOrder);
        std::sort(image.begin() + static_cast<std::ptrdiff_t>(firstGroupSize), image.end(), cellOrder);
        if (i == 0 || std::memcmp(image.data(), best.data(), stoneCount * 2) < 0) best = image;
    }
    std::memcpy(key + KEY_HEADER_SIZE, best.data(), stoneCount * 2);
}

DatabaseRecord makeDatabaseRecord(std::span<const std::uint32_t> moves, std::uint32_t xBound, std::uint32_t yBound) {
    const std::size_t stoneCount = moves.size();
    const std::size_t keyLength = KEY_HEADER_SIZE + 2 * stoneCount;
    DatabaseRecord record;
    record.image.assign(keyLength + DATABASE_VALUE_SIZE + 4, 0);
    std::uint8_t* bytes = record.image.data();
    writeU16(bytes, static_cast<std::uint32_t>(keyLength));
    bytes[2] = DATABASE_RULE_BYTE;
    bytes[3] = static_cast<std::uint8_t>(xBound);
    bytes[4] = static_cast<std::uint8_t>(yBound);
    std::uint8_t* stone = bytes + 2 + KEY_HEADER_SIZE;
    for (std::size_t parity = 0; parity < 2; ++parity) {
        for (std::size_t i = parity; i < stoneCount; i += 2) {
            const CellIndex cell = moveCell(moves[i]);
            *stone++ = static_cast<std::uint8_t>(cellX(cell));
            *stone++ = static_cast<std::uint8_t>(cellY(cell));
        }
    }
    writeU16(bytes + 2 + keyLength, DATABASE_VALUE_SIZE);
    canonicalizeRecord(record);
    return record;
}

const DatabaseRecord& mergedRecord(const DatabaseRecord& stored, const DatabaseRecord& added) {
    const bool storedDecided = isDecided(stored);
    const bool addedDecided = isDecided(added);
    if (storedDecided && addedDecided) {
        if (added.valueLength() < DATABASE_VALUE_SIZE) return stored;
        return absoluteScore(added) > absoluteScore(stored) ? added : stored;
    }
    if (storedDecided) return stored;
    if (addedDecided) return added;
    return added.depth() > stored.depth() ? added : stored;
}

// ---- PositionDatabase ----

std::string PositionDatabase::load() {
    if (path_.empty()) return {};
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A new database: its file is made by the first save.
        if (error == ENOENT && isFolder(folderOf(path_))) return {};
        // Something stands at the path that cannot be read: never write over it.
        if (error != ENOENT && error != ENOTDIR) saveRefused_ = true;
        return "ERROR cannot read the database " + path_ + ": " + systemMessage(error);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        saveRefused_ = true;
        return "ERROR cannot read the database " + path_ + ": not a regular file";
    }

    records_.clear();
    recordCount_ = 0;
    dirty_ = false;
    saveRefused_ = false;
    std::uint32_t tooLong = 0;  // the number of a record over the limit
    FileReader reader(fd);
    std::array<std::uint8_t, 4> countBytes {};
    std::uint32_t announced = 0;
    if (reader.read(countBytes.data(), countBytes.size())) {
        announced = readU16(countBytes.data()) | (std::uint32_t {readU16(countBytes.data() + 2)} << 16);
    }
    // One record at a time through a buffer of the loader's limit.
    std::array<std::uint8_t, DATABASE_MAX_RECORD_IMAGE> image {};
    for (std::uint32_t n = 0; n < announced; ++n) {
        if (!reader.read(image.data(), 2)) break;
        const std::size_t keyLength = readU16(image.data());
        if (keyLength + 4 > DATABASE_MAX_RECORD_IMAGE) {
            tooLong = n + 1;
            break;
        }
        if (!reader.read(image.data() + 2, keyLength + 2)) break;
        const std::size_t imageSize = keyLength + readU16(image.data() + 2 + keyLength) + 4;
        if (imageSize > DATABASE_MAX_RECORD_IMAGE) {
            tooLong = n + 1;
            break;
        }
        if (!reader.read(image.data() + 4 + keyLength, imageSize - keyLength - 4)) break;
        records_.push_back(DatabaseRecord {{image.begin(), image.begin() + static_cast<std::ptrdiff_t>(imageSize)}});
        ++recordCount_;
    }
    ::close(fd);

    // Out of order (written by another program): sorted, each key once, so that new
    // records can be merged and the whole saved.
    if (!std::is_sorted(records_.begin(), records_.end(), recordKeyLess)) {
        std::stable_sort(records_.begin(), records_.end(), recordKeyLess);
        std::vector<DatabaseRecord> merged;
        merged.reserve(records_.size());
        for (DatabaseRecord& record : records_) {
            if (!merged.empty() && merged.back().sameKey(record)) {
                if (&mergedRecord(merged.back(), record) == &record) merged.back() = std::move(record);
            } else {
                merged.push_back(std::move(record));
            }
        }
        records_ = std::move(merged);
        recordCount_ = static_cast<std::uint32_t>(records_.size());
    }

    if (reader.error != 0) {
        saveRefused_ = true;
        return "ERROR cannot read the database " + path_ + ": " + systemMessage(reader.error);
    }
    if (tooLong != 0) {
        saveRefused_ = true;
        return "ERROR database " + path_ + ": record " + std::to_string(tooLong) + " is longer than "
               + std::to_string(DATABASE_MAX_RECORD_IMAGE) + " bytes; read up to it, the file will not be written over";
    }
    return {};
}

DatabaseValue PositionDatabase::lookup(const DatabaseRecord& key) const {
    const auto found = std::lower_bound(records_.begin(), records_.end(), key, recordKeyLess);
    if (found == records_.end() || !found->sameKey(key)) return {};
    return found->decodedValue();
}

void PositionDatabase::merge(DatabaseRecord record) {
    canonicalizeRecord(record);
    const auto found = std::lower_bound(records_.begin(), records_.end(), record, recordKeyLess);
    if (found != records_.end() && found->sameKey(record)) {
        if (&mergedRecord(*found, record) == &record) *found = std::move(record);
    } else {
        records_.insert(found, std::move(record));
        ++recordCount_;
    }
    dirty_ = true;
}

void PositionDatabase::storeSearchResults(const Board& board, const RootCandidateList& candidates,
                                          std::int32_t iterationDepth, std::uint64_t lineIndex,
                                          std::uint64_t lineCount) {
    if (candidates.empty()) return;
    // The position after a move is the board's move list with the move appended; the
    // Board itself is not touched.
    std::vector<std::uint32_t> moves(board.moveList, board.moveList + board.moveCount);
    std::vector<DatabaseRecord> learned;

    // The searched position, when the search proved its result. A candidate never
    // scored (nothing to search) proves nothing.
    const std::int32_t best = candidates.front().score;
    if (std::abs(best) >= PROVEN_SCORE && isSearchScore(best)) {
        DatabaseRecord& root = learned.emplace_back(makeDatabaseRecord(moves, board.xBound, board.yBound));
        const std::int32_t lastMoverScore = -best - 1;  // one ply further from the end
        root.setScore(lastMoverScore);
        root.setDepth(iterationDepth + 1);
        root.setLabel(labelOf(lastMoverScore));
    }

    // The position after each best line's first move. Lines not yet reached in the
    // present iteration count with the previous one's result.
    const std::uint64_t lines = std::min<std::uint64_t>(lineCount, candidates.size());
    for (std::uint64_t i = 0; i < lines; ++i) {
        const RootCandidate& candidate = candidates[i];
        if (i > lineIndex && iterationDepth == 1) continue;
        const bool current = i <= lineIndex;
        const std::int32_t score = current ? candidate.score : candidate.previousScore;
        if (!isSearchScore(score) || candidate.line.empty()) continue;
        moves.push_back(candidate.line.front());
        DatabaseRecord& record = learned.emplace_back(makeDatabaseRecord(moves, board.xBound, board.yBound));
        moves.pop_back();
        record.setScore(-score);
        record.setDepth(current ? iterationDepth : iterationDepth - 1);
        record.setLabel(labelOf(score));
    }

    for (DatabaseRecord& record : learned) merge(std::move(record));
}

std::string PositionDatabase::saveIfConsistent() {
    if (recordCount_ != records_.size()) return {};
    for (std::size_t i = 1; i < records_.size(); ++i) {
        if (records_[i].keyLess(records_[i - 1])) return {};
    }
    if (path_.empty()) return {};
    return writeFile();
}

std::string PositionDatabase::writeFile() {
    if (!dirty_) return {};
    const auto failure = [this](int error) {
        return "ERROR cannot save the database " + path_ + ": " + systemMessage(error);
    };
    if (saveRefused_) {
        return "ERROR database " + path_ + " not saved: its file was not read whole, and writing it would lose records";
    }

    struct stat status {};
    bool previousExists = false;
    if (::stat(path_.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) return failure(S_ISDIR(status.st_mode) ? EISDIR : EEXIST);
        previousExists = true;
    } else if (errno != ENOENT) {
        return failure(errno);
    }

    // The new image, whole and on disk, before any name changes.
    const std::string folder = folderOf(path_);
    const std::string temporary = path_ + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failure(errno);
    FileWriter writer(fd);
    std::array<std::uint8_t, 4> count {};
    writeU16(count.data(), recordCount_);
    writeU16(count.data() + 2, recordCount_ >> 16);
    writer.write(count.data(), count.size());
    for (const DatabaseRecord& record : records_) writer.write(record.image.data(), record.image.size());
    int error = writer.flush() ? 0 : writer.error;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) error = syncFolder(folder);
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(error);
    }

    // The previous file becomes the backup. A second name for it is made first, so the
    // path never stands empty; where the file system has no such names, it is renamed.
    const std::string backup = path_ + ".bak";
    if (previousExists) {
        if (::unlink(backup.c_str()) != 0 && errno != ENOENT) error = errno;
        if (error == 0 && ::link(path_.c_str(), backup.c_str()) != 0) {
            if (::rename(path_.c_str(), backup.c_str()) != 0) error = errno;
        }
        if (error != 0) {
            ::unlink(temporary.c_str());
            return failure(error);
        }
    }
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        error = errno;
        // Put the previous file back where it was, should it have been moved.
        if (previousExists && ::access(path_.c_str(), F_OK) != 0) ::rename(backup.c_str(), path_.c_str());
        ::unlink(temporary.c_str());
        return failure(error);
    }
    dirty_ = false;
    // The new names reach the disk; the file is already whole there.
    error = syncFolder(folder);
    if (error != 0) return failure(error);
    return {};
}

}  // namespace tarvex
