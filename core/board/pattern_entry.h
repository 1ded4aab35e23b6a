// What the pattern tables say about one window: the 64-bit PatternEntry with a code, a
// score byte and a key field for each side. Independent of the rule build, so that the
// table generator and the engine share one layout.
//
//   bits  0-7   own PatternCode          bits 32-47  own key field
//   bits  8-15  opponent PatternCode     bits 48-63  opponent key field
//   bits 16-23  own score byte
//   bits 24-31  opponent score byte
//
// A key field holds the key-point mask in bits 0-10 (bit k = window offset k - 5, in
// every build) and the ThreatKind in bits 11-13.
#pragma once

#include <cstdint>

namespace tarvex {

using PatternEntry = std::uint64_t;

// What a stone of one side at the window's centre makes on this line.
enum PatternCode : std::uint8_t {
    PATTERN_OCCUPIED = 0,             // centre blocked, or this side's stone outside a winning run
    PATTERN_NONE = 1,                 // nothing below, or a five of exactly five already stands
    PATTERN_TWO = 2,                  // a further stone can lead to an open three
    PATTERN_CLOSED_THREE = 3,         // a further stone makes a four, never a straight four
    PATTERN_DOUBLE_CLOSED_THREE = 4,  // closed three with two independent four options
    PATTERN_LONG_ROW = 5,             // six or more in a row, which does not win (standard)
    PATTERN_OVERLINE = 6,             // the same for Renju black: forbidden
    PATTERN_DOUBLE_FOUR_LINE = 7,     // two five points not ending one straight four (Renju black)
    PATTERN_SPLIT_THREE = 8,          // open three whose run through the centre is shorter than 3
    PATTERN_OPEN_THREE = 9,           // open three with a run of 3 or more through the centre
    PATTERN_FOUR = 10,                // exactly one five point
    PATTERN_FOUR_PLUS = 11,           // one five point and an independent three on the other side
    PATTERN_OPEN_FOUR = 12,           // two five points
    PATTERN_FIVE = 13,                // the stone makes a winning run
    PATTERN_FIVE_MADE = 14,           // the centre is this side's stone in a winning run
};
constexpr unsigned PATTERN_CODE_COUNT = 15;

enum ThreatKind : std::uint8_t {
    KIND_DEAD = 0,
    KIND_FIVE = 1,
    KIND_FOUR = 2,
    KIND_THREE = 3,
    KIND_TWO = 4,
    KIND_NONE = 5,
};

// Every code has one fixed kind.
constexpr ThreatKind threatKindOf(PatternCode code) {
    constexpr ThreatKind KIND_OF_CODE[PATTERN_CODE_COUNT] = {
        KIND_NONE,  KIND_NONE,  KIND_TWO,   KIND_THREE, KIND_THREE, KIND_DEAD, KIND_DEAD, KIND_FOUR,
        KIND_THREE, KIND_THREE, KIND_FOUR,  KIND_FOUR,  KIND_FOUR,  KIND_FIVE, KIND_DEAD,
    };
    return KIND_OF_CODE[code];
}

// Which side of a PatternEntry a field belongs to.
enum PatternSide : unsigned {
    SIDE_OWN = 0,
    SIDE_OPPONENT = 1,
};

constexpr unsigned KEY_MASK_BITS = 11;
constexpr std::uint16_t KEY_MASK = (1u << KEY_MASK_BITS) - 1;
constexpr unsigned KEY_KIND_SHIFT = 11;
constexpr unsigned KEY_CENTRE_BIT = 5;  // key-mask bit of offset 0

constexpr PatternCode patternCode(PatternEntry entry, PatternSide side) {
    return static_cast<PatternCode>((entry >> (8 * side)) & 0xFF);
}
constexpr std::uint8_t scoreByte(PatternEntry entry, PatternSide side) {
    return static_cast<std::uint8_t>((entry >> (16 + 8 * side)) & 0xFF);
}
constexpr std::uint16_t keyField(PatternEntry entry, PatternSide side) {
    return static_cast<std::uint16_t>((entry >> (32 + 16 * side)) & 0xFFFF);
}
constexpr std::uint16_t keyMaskOf(std::uint16_t field) { return field & KEY_MASK; }
constexpr ThreatKind threatKindOfField(std::uint16_t field) {
    return static_cast<ThreatKind>((field >> KEY_KIND_SHIFT) & 7);
}
constexpr std::uint16_t makeKeyField(std::uint16_t mask, ThreatKind kind) {
    return static_cast<std::uint16_t>(mask | (kind << KEY_KIND_SHIFT));
}

constexpr PatternEntry makePatternEntry(PatternCode ownCode, PatternCode opponentCode, std::uint8_t ownScore,
                                        std::uint8_t opponentScore, std::uint16_t ownKey,
                                        std::uint16_t opponentKey) {
    return PatternEntry{ownCode} | PatternEntry{opponentCode} << 8 | PatternEntry{ownScore} << 16 |
           PatternEntry{opponentScore} << 24 | PatternEntry{ownKey} << 32 | PatternEntry{opponentKey} << 48;
}

// The entry the other colour would see: codes, score bytes and key fields exchanged.
constexpr PatternEntry exchangeSides(PatternEntry entry) {
    return ((entry & 0x00FF00FF) << 8) | ((entry >> 8) & 0x00FF00FF) | ((entry & 0x0000FFFF00000000) << 16) |
           ((entry >> 16) & 0x0000FFFF00000000);
}

// The window with every own stone turned into an opponent stone and back; empty and
// wall cells stay (a cell's two bits 01 and 10 trade places, 00 and 11 stay).
constexpr std::uint32_t exchangeWindowColours(std::uint32_t window) {
    return ((window & 0x155555) << 1) | ((window >> 1) & 0x155555);
}

// The index of a window whose centre is empty among all such windows: the window with
// the centre's two bits taken out (`half` cells on either side of the centre).
constexpr std::uint32_t centrelessWindowIndex(std::uint32_t window, int half) {
    const std::uint32_t belowCentre = (1u << (2 * half)) - 1;
    return (window & belowCentre) | ((window >> 2) & ~belowCentre);
}

}  // namespace tarvex
