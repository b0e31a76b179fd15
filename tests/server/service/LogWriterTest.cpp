// The log writer: lines go through a bounded queue on the log's own thread, so a reader that
// stalls costs lines (counted and reported) and never the writer. The same through the real
// server program is in tests/server/process.

#include "tests/server/ServerProcess.h"

#include "server/service/LogWriter.h"

#include <optional>

using testsupport::DroppedReported;

namespace {

// What a reader that stopped reading leaves: a full pipe.
void FillPipe(int fd) {
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, '.');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    fcntl(fd, F_SETFL, flags);
}

// 5,000 lines of about 120 bytes into a pipe nobody reads, through a queue of 16.
std::uint64_t Flood(srv::LogWriter& writer) {
    const std::string pad(100, 'x');
    for (int i = 0; i < 5000; ++i)
        writer.Write("{\"n\":" + std::to_string(i) + ",\"pad\":\"" + pad + "\"}");
    return writer.Dropped();
}

TEST(LogWriterTest, AStalledReaderCostsCountedLinesNeverTheWriter) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    std::optional<srv::LogWriter> writer;
    FillPipe(fds[1]);
    writer.emplace(fds[1], 16);
    // The queue holds 16 lines: the rest are dropped, and Write returned every time.
    std::uint64_t dropped = Flood(*writer);
    EXPECT_GE(dropped, 5000u - 17);

    // The reader comes back: the first line written after the loss says how many were lost.
    std::string out;
    std::thread reader([&] {
        char buf[65536];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
    });
    writer->Write("{\"n\":\"last\"}");
    dropped = writer->Dropped(); // the last line may have pushed out one more
    writer.reset();              // writes what is queued
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_NE(out.find("\n{\"n\":\"last\"}\n"), std::string::npos);
    EXPECT_EQ(DroppedReported(out), static_cast<std::int64_t>(dropped));
    // Every line is either written whole or counted.
    std::int64_t written = 0;
    for (auto at = out.find("{\"n\":"); at != std::string::npos; at = out.find("{\"n\":", at + 1))
        ++written;
    EXPECT_EQ(written + static_cast<std::int64_t>(dropped), 5001);
}

TEST(LogWriterTest, ClosingGivesUpOnAReaderThatNeverComesBack) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    FillPipe(fds[1]);
    {
        srv::LogWriter writer(fds[1], 16);
        EXPECT_GT(Flood(writer), 0u);
    } // returns (after kCloseWait) although nobody ever reads again
    close(fds[1]);
    close(fds[0]);
}

} // namespace
