// The score-change messages the engine writes with a move: when they come, with which
// tag, from which score to which, and what the engine remembers for the next search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/combination_table.h"
#include "core/search/move_text.h"
#include "core/search/search_driver.h"
#include "core/search/searcher_pool.h"

namespace tarvex {
namespace {

// The message a score gives after the scores before it, as the engine writes it.
std::string messageAfter(const std::vector<std::int32_t>& scores) {
    LeadSearcher& lead = searcherPool.leadSearcher();
    lead.winAnnounced = 0;
    lead.peakScore = -SCORE_LIMIT;
    lead.priorScore = -SCORE_LIMIT;
    ScoreChange change;
    for (const std::int32_t score : scores) change = noteSearchScore(lead, score);
    if (change.tag == nullptr) return "";
    return std::string(change.tag) + scoreToText(change.from) + " -> " + scoreToText(change.to);
}

class ScoreChangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fillCombinationTable();
        searcherPool.rebuildSearchers(1, 1);
    }
};

TEST_F(ScoreChangeTest, MessagesFollowTheScores) {
    const struct {
        std::vector<std::int32_t> scores;
        std::string message;
    } cases[] = {
        {{120, -60}, ":-[ 30 -> -15"},
        {{120, -40}, ""},
        {{100, -60}, ""},
        // From a peak above 150 by more than 300 to below 0.
        {{200, 90, -120}, ":-/ 50 -> -30"},
        {{200, 90, -100}, ""},
        {{150, 90, -200}, ""},
        // An announced win that turned into a loss, or into an open game.
        {{WIN_SCORE - 5, -(WIN_SCORE - 10)}, ":-O +M5 -> -M10"},
        {{WIN_SCORE - 5, 300}, ":-{ +M5 -> 75"},
        {{WIN_SCORE - 5, -PROVEN_SCORE}, ":-{ +M5 -> -M400"},
        {{WIN_SCORE - 5, WIN_SCORE - 10}, ""},
        // Once reported, the peak starts afresh.
        {{120, -60, -200}, ""},
        {{WIN_SCORE - 5, 300, -400}, ":-[ 75 -> -100"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::string scores;
        for (const std::int32_t score : c.scores) scores += std::to_string(score) + " ";
        EXPECT_EQ(messageAfter(c.scores), c.message) << scores;
    }
}

TEST_F(ScoreChangeTest, TheMemoryCarriesOverAndAWinStaysAnnounced) {
    messageAfter({WIN_SCORE - 5, WIN_SCORE - 10});
    const LeadSearcher& lead = searcherPool.leadSearcher();
    EXPECT_EQ(lead.winAnnounced, 1);
    EXPECT_EQ(lead.priorScore, WIN_SCORE - 10);
    EXPECT_EQ(lead.peakScore, WIN_SCORE - 5);
}

}  // namespace
}  // namespace tarvex
