// The lead searcher's judgement of how its expectation changed from search to search,
// which the driver reports as a score-change message (core/search/search_driver.cpp).
#pragma once

#include <cstdint>

#include "core/search/search_reporter.h"
#include "core/search/searcher.h"

namespace tarvex {

// Takes the score of a search that reached depth 3 into the lead searcher's memory of
// earlier scores and tells what to report: an announced win gone (":-O " into a loss,
// ":-{ " into an open game), a good position turned bad since the previous search
// (":-[ "), or a deep fall from a peak (":-/ ").
ScoreChange noteSearchScore(LeadSearcher& lead, std::int32_t score);

}  // namespace tarvex
