// The searchers' search operations. Iterative deepening and the lead searcher's driver
// are not written yet: until they are, a handed-over search returns at once.
#include "core/searcher.h"

namespace tarvex {

void Searcher::deepenSearch() {}

void LeadSearcher::driveSearch() {}

}  // namespace tarvex
