#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/input_reader.h"
#include "common/line_queue.h"

namespace tarvex {
namespace {

// An InputReader fed through a pipe that the test writes.
struct PipedReader {
    PipedReader() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        input = ::fdopen(fds[0], "r");
        writeFd = fds[1];
        reader = std::make_unique<InputReader>(queue, input);
    }
    // The reader ends at end of input and closes the queue; only then is its input
    // stream ours to close.
    ~PipedReader() {
        closeWriter();
        drain();
        std::fclose(input);
    }

    void write(const std::string& bytes) const {
        EXPECT_EQ(::write(writeFd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closeWriter() {
        if (writeFd >= 0) ::close(writeFd);
        writeFd = -1;
    }
    // Every line until the queue is closed.
    std::vector<std::string> drain() const {
        std::vector<std::string> lines;
        while (auto line = queue->takeFront()) lines.push_back(*line);
        return lines;
    }

    std::shared_ptr<LineQueue> queue = std::make_shared<LineQueue>();
    std::FILE* input = nullptr;
    int writeFd = -1;
    std::unique_ptr<InputReader> reader;
};

TEST(InputReader, QueuesUpperCasedNonEmptyLinesUntilEndOfInput) {
    PipedReader piped;
    piped.write("start 15\r\n\n   \ninfo rule 4\nlast line without end");
    piped.closeWriter();
    const std::vector<std::string> expected {"START 15", "   ", "INFO RULE 4", "LAST LINE WITHOUT END"};
    EXPECT_EQ(piped.drain(), expected);
}

// File paths are case-sensitive: each queued line keeps the line as it was read.
TEST(InputReader, KeepsEachLineAsItWasRead) {
    PipedReader piped;
    piped.write("yxSetDatabase\r\n  Games/My.db \n");
    const auto first = piped.queue->takeFrontLine();
    const auto second = piped.queue->takeFrontLine();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text, "YXSETDATABASE");
    EXPECT_EQ(first->original, "yxSetDatabase");
    EXPECT_EQ(second->text, "  GAMES/MY.DB ");
    EXPECT_EQ(second->original, "  Games/My.db ");
}

TEST(InputReader, StopsAfterAnExactEndLine) {
    PipedReader piped;
    piped.write("end \nend\nturn 7,7\n");
    // "END " is not exact, so reading goes on; "END" is the last line ever queued.
    EXPECT_EQ(piped.drain(), (std::vector<std::string> {"END ", "END"}));
}

TEST(InputReader, LineReadAfterStopRequestIsDropped) {
    PipedReader piped;
    piped.write("one\n");
    EXPECT_EQ(piped.queue->takeFront(), "ONE");
    piped.reader->requestStop();
    piped.write("two\n");
    EXPECT_TRUE(piped.drain().empty());
}

TEST(LineQueue, TakerWaitsForPushAndSeesCloseAfterQueuedLines) {
    LineQueue queue;
    std::thread producer([&queue] {
        for (int i = 0; i < 100; ++i) queue.push(std::to_string(i));
        queue.close();
    });
    for (int i = 0; i < 100; ++i) EXPECT_EQ(queue.takeFront(), std::to_string(i));
    EXPECT_EQ(queue.takeFront(), std::nullopt);
    producer.join();
}

}  // namespace
}  // namespace tarvex
