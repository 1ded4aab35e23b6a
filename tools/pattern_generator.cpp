/*
 * Builds the PatternTable, RefreshMaskTable and renju open-four bits of a rule build, one entry
 * per window index. A SidePatternCache runs analyseSide once per reduced window. entryOf reduces
 * each full window for both sides, looks each side up in its cache and adds that side's score
 * byte. Work is split across threads by disjoint index ranges. patternEntryOf takes the same path
 * without the cache.
 */
#include "tools/pattern_generator.h"

#include <algorithm>
#include <thread>

#include "tools/refresh_mask.h"
#include "tools/score_byte.h"

namespace tarvex::generator {
namespace {

// The stone is worthless (long row) or forbidden there: it scores nothing.
bool scoresNothing(PatternCode code) {
    return code == PATTERN_LONG_ROW || code == PATTERN_OVERLINE || code == PATTERN_DOUBLE_FOUR_LINE;
}

struct SideFields {
    PatternCode code;
    std::uint8_t score;
    std::uint16_t keyField;
};

// `analyse` maps a reduced window to its SidePattern.
template <typename Analyse>
SideFields sideFieldsOf(const Window& window, std::uint8_t side, SideRule rule, const Analyse& analyse) {
    ReducedWindow reduced = reduceForSide(window, side);
    const SidePattern pattern = analyse(reduced);
    // The byte belongs to the window with the centre empty, whose code decides the zero rule.
    PatternCode emptyCentreCode = pattern.code;
    // With the side's stone at the centre, analyseSide only yields a made five or occupied. So the
    // stone is lifted and the window analysed again, which makes the byte match the one for the
    // empty-centre window.
    if (reduced[CENTRE] == CELL_S) {
        reduced[CENTRE] = CELL_E;
        emptyCentreCode = analyse(reduced).code;
    }
    // A blocked centre keeps the occupied code, which is not one of the three nothing codes, so
    // formulaScoreByte gives it its BLOCKED_CENTRE value.
    const std::uint8_t score = scoresNothing(emptyCentreCode) ? 0 : formulaScoreByte(window, side, rule);
    return {pattern.code, score, pattern.keyField};
}

template <typename AnalyseOwn, typename AnalyseOpponent>
PatternEntry entryOf(const Window& window, const PatternTableRules& tableRules, const AnalyseOwn& analyseOwn,
                     const AnalyseOpponent& analyseOpponent) {
    const SideFields own = sideFieldsOf(window, OWN, tableRules.ownRule, analyseOwn);
    const SideFields opponent = sideFieldsOf(window, OPPONENT, tableRules.opponentRule, analyseOpponent);
    return makePatternEntry(own.code, opponent.code, own.score, opponent.score, own.keyField, opponent.keyField);
}

std::uint32_t powerOfThree(int exponent) {
    std::uint32_t power = 1;
    while (exponent-- > 0) power *= 3;
    return power;
}

// Runs `work(first, last)` over [0, count) in slices on every processor.
template <typename Work>
void inParallel(std::uint32_t count, const Work& work) {
    // hardware_concurrency may report 0; the clamp turns that into one thread and caps the count
    // at 16.
    const std::uint32_t threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    // Ceiling division makes the slices cover all of count, with the last one cut short: 262144
    // windows on 16 threads give 16384 each, and a count of 0 starts no thread.
    const std::uint32_t slice = (count + threadCount - 1) / threadCount;
    std::vector<std::thread> threads;
    for (std::uint32_t first = 0; first < count; first += slice)
        threads.emplace_back(work, first, std::min(count, first + slice));
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

PatternEntry patternEntryOf(const Window& window, const PatternTableRules& tableRules) {
    return entryOf(
        window, tableRules, [&](const ReducedWindow& reduced) { return analyseSide(reduced, tableRules.ownRule); },
        [&](const ReducedWindow& reduced) { return analyseSide(reduced, tableRules.opponentRule); });
}

// There are 3^(2*half+1) reduced windows, 19683 for half 4 and 177147 for half 5, and each is
// analysed once instead of once per full window.
SidePatternCache::SidePatternCache(SideRule rule, int half) : half_(half), patterns_(powerOfThree(2 * half + 1)) {
    inParallel(static_cast<std::uint32_t>(patterns_.size()), [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t index = first; index < last; ++index) {
            ReducedWindow window;
            window.fill(CELL_B);
            std::uint32_t digits = index;
            // Base-3 digit j, least significant first, is cell CENTRE - half + j. Cells beyond the
            // window stay CELL_B, which is what walls reduce to.
            for (int j = 0; j < 2 * half_ + 1; ++j, digits /= 3)
                window[CENTRE - half_ + j] = static_cast<std::uint8_t>(digits % 3);
            patterns_[index] = analyseSide(window, rule);
        }
    });
}

std::uint32_t SidePatternCache::reducedIndex(const ReducedWindow& window) const {
    std::uint32_t index = 0;
    // Reads the cells from the last one down, so cell CENTRE - half becomes the least significant
    // digit, as the constructor wrote it; cells outside the window are not read.
    for (int j = 2 * half_; j >= 0; --j) index = index * 3 + window[CENTRE - half_ + j];
    return index;
}

std::vector<PatternEntry> generatePatternTable(const PatternTableRules& tableRules) {
    const SidePatternCache ownPatterns(tableRules.ownRule, tableRules.half);
    // Identical rules share one cache, so free-style and standard analyse only one side rule.
    if (tableRules.opponentRule == tableRules.ownRule) return generatePatternTable(tableRules, ownPatterns, ownPatterns);
    return generatePatternTable(tableRules, ownPatterns, SidePatternCache(tableRules.opponentRule, tableRules.half));
}

std::vector<PatternEntry> generatePatternTable(const PatternTableRules& tableRules, const SidePatternCache& ownPatterns,
                                               const SidePatternCache& opponentPatterns) {
    const auto analyseOwn = [&](const ReducedWindow& reduced) { return ownPatterns.of(reduced); };
    const auto analyseOpponent = [&](const ReducedWindow& reduced) { return opponentPatterns.of(reduced); };

    // There are 4^(2*half+1) entries, 262144 for half 4 and 4194304 for half 5, and each thread
    // writes only its own slice.
    std::vector<PatternEntry> table(windowCount(tableRules.half));
    inParallel(windowCount(tableRules.half), [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t index = first; index < last; ++index)
            table[index] = entryOf(windowOfIndex(index, tableRules.half), tableRules, analyseOwn, analyseOpponent);
    });
    return table;
}

std::vector<std::uint16_t> generateRefreshMaskTable(int half) {
    std::vector<std::uint16_t> table(windowCount(half));
    inParallel(windowCount(half), [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t index = first; index < last; ++index)
            table[index] = refreshMaskOf(windowOfIndex(index, half), half);
    });
    return table;
}

std::vector<std::uint64_t> generateOpenFourBits(const std::vector<PatternEntry>& table, PatternSide blackSide,
                                                int half) {
    // The centre is window cell half, held in index bits 2*half and 2*half+1.
    const auto centreShift = static_cast<std::uint32_t>(2 * half);
    // A quarter of the windows have an empty centre, with one bit each and 64 bits per word: 16384
    // words for half 5.
    std::vector<std::uint64_t> bits(windowCount(half) / 4 / 64);
    for (std::uint32_t window = 0; window < table.size(); ++window) {
        if (((window >> centreShift) & 3) != 0 || patternCode(table[window], blackSide) != PATTERN_OPEN_FOUR) continue;
        const std::uint32_t index = centrelessWindowIndex(window, half);
        bits[index / 64] |= std::uint64_t {1} << (index % 64);
    }
    return bits;
}

}  // namespace tarvex::generator
