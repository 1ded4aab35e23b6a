// The searcher thread and its hand-over, waiting until idle, and deleting or rebuilding
// searchers while a search runs. The searches here are stand-ins that count, or that
// hold until the test releases them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/board/combination_table.h"
#include "core/search/searcher.h"
#include "core/search/searcher_pool.h"

namespace tarvex {
namespace {

// A one-way signal between two threads.
class Signal {
public:
    void raise() {
        std::lock_guard guard(mutex_);
        raised_ = true;
        condition_.notify_all();
    }
    void await() {
        std::unique_lock guard(mutex_);
        condition_.wait(guard, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool raised_ = false;
};

// Counts its searches and reads what the hand-over published: plain fields, so that
// ThreadSanitizer checks the lock orders every access.
class CountingSearcher : public Searcher {
public:
    int searches = 0;
    std::uint64_t lineIndexSeen = 0;

protected:
    void search() override {
        ++searches;
        lineIndexSeen = lineIndex;
    }
};

// What a held search reports after its object may be gone.
struct HeldSearchReport {
    Signal started;
    Signal release;
    std::atomic<int> finished {0};
    std::atomic<bool> objectIntact {true};
};

constexpr std::uint64_t INTACT = 0x1A7AC7;

// A search that holds until released, then works on its own object once more. Its
// destructor spoils the object, so a search that outlives it reports that.
template <class Base>
class HeldSearcher : public Base {
public:
    explicit HeldSearcher(HeldSearchReport& report) : report_(report) {}

protected:
    ~HeldSearcher() override { intact_ = 0; }

    void search() override {
        report_.started.raise();
        report_.release.await();
        // Give a deletion that does not wait the time to destroy the object under us.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (intact_ != INTACT || this->board->xBound != MAX_BOARD_SIZE) report_.objectIntact = false;
        ++this->lineIndex;
        report_.finished.fetch_add(1);
    }

private:
    HeldSearchReport& report_;
    std::uint64_t intact_ = INTACT;
};

// Releases a held search from another thread after a while, so that the main thread is
// already waiting for it when it ends.
std::thread releaseLater(HeldSearchReport& report) {
    return std::thread([&report] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        report.release.raise();
    });
}

class Searchers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fillCombinationTable(); }
};

TEST_F(Searchers, ANewSearcherIsIdleAndHasSearchedNothing) {
    auto* counting = new CountingSearcher;
    const SearcherPointer searcher(counting);
    searcher->waitUntilIdle();
    EXPECT_EQ(counting->searches, 0);
    EXPECT_EQ(searcher->board->xBound, MAX_BOARD_SIZE);
    EXPECT_EQ(searcher->board->yBound, MAX_BOARD_SIZE);
}

TEST_F(Searchers, EachHandOverRunsOneSearchThatSeesTheSearcherAsFilled) {
    auto* counting = new CountingSearcher;
    const SearcherPointer searcher(counting);
    for (int i = 1; i <= 200; ++i) {
        searcher->lineIndex = static_cast<std::uint64_t>(i);
        searcher->handOver();
        searcher->waitUntilIdle();
        ASSERT_EQ(counting->searches, i);
        ASSERT_EQ(counting->lineIndexSeen, static_cast<std::uint64_t>(i));
    }
}

TEST_F(Searchers, WaitUntilIdleReturnsOnlyAfterTheSearchReturned) {
    HeldSearchReport report;
    const SearcherPointer searcher(new HeldSearcher<Searcher>(report));
    searcher->handOver();
    report.started.await();
    std::thread releaser = releaseLater(report);
    searcher->waitUntilIdle();
    EXPECT_EQ(report.finished.load(), 1);
    EXPECT_EQ(searcher->lineIndex, 1u);
    releaser.join();
}

TEST_F(Searchers, DeletingASearchingSearcherWaitsForItsSearch) {
    HeldSearchReport report;
    SearcherPointer searcher(new HeldSearcher<Searcher>(report));
    searcher->handOver();
    report.started.await();
    std::thread releaser = releaseLater(report);
    searcher.reset();
    EXPECT_EQ(report.finished.load(), 1);
    EXPECT_TRUE(report.objectIntact.load());
    releaser.join();
}

TEST_F(Searchers, SearchersComeAndGoInAnyState) {
    for (int i = 0; i < 20; ++i) {
        SearcherPointer idle(new CountingSearcher);
        idle.reset();
        // Deleted right after a hand-over, before or while its thread takes the search.
        SearcherPointer handedOver(new CountingSearcher);
        handedOver->handOver();
        handedOver.reset();
    }
}

TEST_F(Searchers, RebuildingLeavesOneFreshIdleLeadSearcher) {
    const struct {
        std::uint64_t searcherCount;
        std::uint64_t lineCount;
    } cases[] = {{0, 1}, {1, 1}, {64, 3}, {std::uint64_t {1} << 32, 2}};
    for (const auto& c : cases) {
        if (searcherPool.count == 1) searcherPool.leadSearcher().priorScore = 500;
        searcherPool.rebuildSearchers(c.searcherCount, c.lineCount);
        ASSERT_EQ(searcherPool.count, 1u) << c.searcherCount;
        ASSERT_EQ(searcherPool.searchers.size(), 1u);
        EXPECT_EQ(searcherPool.pvLineCount, c.lineCount);

        auto* lead = dynamic_cast<LeadSearcher*>(searcherPool.searchers[0].get());
        ASSERT_NE(lead, nullptr);
        EXPECT_EQ(lead, &searcherPool.leadSearcher());
        EXPECT_EQ(lead->poolIndex, 0u);
        EXPECT_EQ(lead->replyWanted, 1);
        EXPECT_EQ(lead->reporter, nullptr);
        EXPECT_EQ(lead->winAnnounced, 0);
        EXPECT_EQ(lead->peakScore, -SCORE_LIMIT);
        EXPECT_EQ(lead->priorScore, -SCORE_LIMIT);
        lead->waitUntilIdle();
    }
}

TEST_F(Searchers, RebuildingDuringASearchWaitsForIt) {
    searcherPool.rebuildSearchers(1, 1);
    HeldSearchReport report;
    searcherPool.searchers[0] = SearcherPointer(new HeldSearcher<LeadSearcher>(report));
    searcherPool.leadSearcher().handOver();
    report.started.await();
    std::thread releaser = releaseLater(report);
    searcherPool.rebuildSearchers(8, 2);
    EXPECT_EQ(report.finished.load(), 1);
    EXPECT_TRUE(report.objectIntact.load());
    EXPECT_EQ(searcherPool.count, 1u);
    EXPECT_EQ(searcherPool.pvLineCount, 2u);
    searcherPool.leadSearcher().waitUntilIdle();
    releaser.join();
}

TEST_F(Searchers, APoolGoingAwayWaitsForItsSearches) {
    HeldSearchReport report;
    std::thread releaser;
    {
        SearcherPool pool;
        pool.searchers.push_back(SearcherPointer(new HeldSearcher<LeadSearcher>(report)));
        pool.searchers.push_back(SearcherPointer(new CountingSearcher));
        pool.count = 2;
        pool.leadSearcher().handOver();
        report.started.await();
        releaser = releaseLater(report);
    }
    EXPECT_EQ(report.finished.load(), 1);
    EXPECT_TRUE(report.objectIntact.load());
    releaser.join();
}

}  // namespace
}  // namespace tarvex
