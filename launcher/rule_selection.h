// Which engine program plays a rule, and where the launcher finds it: beside itself,
// named after its own file with the rule's suffix.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex {

struct RuleSuffix {
    std::uint32_t ruleNumber;
    std::string_view suffix;
};

// Rules 8 and 9 name builds that are not delivered with this program; starting them
// fails and is reported.
inline constexpr std::array<RuleSuffix, 5> RuleSuffixTable {{
    {0, "_f"},   // free-style
    {1, "_s"},   // standard, exactly five
    {4, "_r"},   // Renju
    {8, "_c6"},
    {9, "_c5"},
}};

// The suffix of a rule without a build of its own: the free-style engine.
inline constexpr std::string_view DEFAULT_RULE_SUFFIX = "_f";

inline constexpr std::string_view INFO_RULE_PREFIX = "INFO RULE";

std::string_view ruleSuffix(std::uint32_t ruleNumber);

// The rule announced by an upper-cased, trimmed line that begins with "INFO RULE": the
// character right after those words is skipped whatever it is, and the rest must hold
// exactly one number (its low 32 bits); anything else announces rule 0.
std::uint32_t announcedRuleNumber(std::string_view infoRuleLine);

// The launcher's path with `suffix` put before the extension of its last component:
// "/games/tarvex" gives "/games/tarvex_r", "tarvex.exe" gives "tarvex_r.exe".
std::string enginePath(std::string_view launcherPath, std::string_view suffix);

// The path the launcher was started by, usable to find files beside it. A first
// command-line word with a '/' is such a path already; a bare name was found through
// the search path, so the folder of the running program is put in front of it.
std::string ownProgramPath(std::string_view firstArgument);

}  // namespace tarvex
