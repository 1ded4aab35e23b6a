/*
 * Maps a rule number to a program suffix, reads the rule from an INFO RULE line, and builds the
 * engine's path from the launcher's own.
 */
#include "launcher/rule_selection.h"

#include <unistd.h>

#include <climits>

#include "common/text.h"

namespace tarvex {

std::string_view ruleSuffix(std::uint32_t ruleNumber) {
    for (const RuleSuffix& entry : RuleSuffixTable)
        if (entry.ruleNumber == ruleNumber) return entry.suffix;
    return DEFAULT_RULE_SUFFIX;
}

std::uint32_t announcedRuleNumber(std::string_view infoRuleLine) {
    const std::size_t valueStart = INFO_RULE_PREFIX.size() + 1;
    // "INFO RULE 4" gives valueStart 10 and the rest "4"; a line of ten characters or fewer has no
    // value and announces rule 0.
    if (infoRuleLine.size() <= valueStart) return 0;
    const std::vector<std::int64_t> numbers =
        splitNumbers(trimWhitespace(infoRuleLine.substr(valueStart)), ",");
    if (numbers.size() != 1) return 0;
    return static_cast<std::uint32_t>(numbers.front());
}

std::string enginePath(std::string_view launcherPath, std::string_view suffix) {
    const std::size_t nameStart = launcherPath.rfind('/') + 1;  // 0 when there is no '/'
    // For "/a.b/tarvex" nameStart is 5 and the '.' at 2 lies before it, so the suffix goes at the
    // very end.
    std::size_t extensionStart = launcherPath.rfind('.');
    if (extensionStart == std::string_view::npos || extensionStart < nameStart)
        extensionStart = launcherPath.size();
    std::string path(launcherPath.substr(0, extensionStart));
    path += suffix;
    path += launcherPath.substr(extensionStart);
    return path;
}

std::string ownProgramPath(std::string_view firstArgument) {
    if (firstArgument.find('/') != std::string_view::npos) return std::string(firstArgument);
    char running[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", running, sizeof running - 1);
    // readlink does not end the text with a NUL, so only the returned length is used.
    if (length <= 0) return std::string(firstArgument);
    std::string path(running, static_cast<std::size_t>(length));
    if (firstArgument.empty()) return path;
    // Keeps the running program's folder, up to and including its last '/', and puts the bare name
    // after it.
    path.erase(path.rfind('/') + 1);
    path += firstArgument;
    return path;
}

}  // namespace tarvex
