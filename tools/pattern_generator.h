// Building the PatternTable and RefreshMaskTable sets of every rule build, ahead of
// time; the build embeds them into each engine program.
#pragma once

#include <cstdint>
#include <vector>

#include "core/board/pattern_entry.h"
#include "tools/pattern_window.h"
#include "tools/side_pattern.h"
#include "tools/side_rule.h"

namespace tarvex::generator {

// One PatternTable set: the window size and how each side wins.
struct PatternTableRules {
    int half;  // WINDOW_HALF_LENGTH
    SideRule ownRule;
    SideRule opponentRule;
};

constexpr PatternTableRules FREESTYLE_TABLE{4, FIVE_OR_MORE, FIVE_OR_MORE};
constexpr PatternTableRules STANDARD_TABLE{5, EXACTLY_FIVE, EXACTLY_FIVE};
// Renju half A: the opponent plays black. Half B: the engine plays black.
constexpr PatternTableRules RENJU_HALF_A_TABLE{5, FIVE_OR_MORE, EXACTLY_FIVE_RESTRICTED};
constexpr PatternTableRules RENJU_HALF_B_TABLE{5, EXACTLY_FIVE_RESTRICTED, FIVE_OR_MORE};

constexpr std::uint32_t windowCount(int half) { return 1u << (2 * (2 * half + 1)); }

// The entry of one window, computed on its own (slow; for checks).
PatternEntry patternEntryOf(const Window& window, const PatternTableRules& tableRules);

// The code and key field of every reduced window of one side rule, computed once.
class SidePatternCache {
public:
    SidePatternCache(SideRule rule, int half);

    const SidePattern& of(const ReducedWindow& window) const { return patterns_[reducedIndex(window)]; }
    std::uint32_t reducedIndex(const ReducedWindow& window) const;

private:
    int half_;
    std::vector<SidePattern> patterns_;
};

std::vector<PatternEntry> generatePatternTable(const PatternTableRules& tableRules);
// The same with the side caches at hand (they must match the tableRules's rules and half).
std::vector<PatternEntry> generatePatternTable(const PatternTableRules& tableRules, const SidePatternCache& ownPatterns,
                                               const SidePatternCache& opponentPatterns);
std::vector<std::uint16_t> generateRefreshMaskTable(int half);
// Renju: from one half's entries, a bit per window with an empty centre (bit
// centrelessWindowIndex(window)): the black side's code there is PATTERN_OPEN_FOUR.
std::vector<std::uint64_t> generateOpenFourBits(const std::vector<PatternEntry>& table, PatternSide blackSide,
                                                int half);

}  // namespace tarvex::generator
