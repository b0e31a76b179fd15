// The server program's log as the operator sees it: a reader that stalls costs lines (counted and
// reported) and never the service, and a reader that leaves costs nothing more. These start the
// real billiards-server as a child, in a test program of their own: run in one process with the
// TLS tests, the leak checker reported OpenSSL's internal random-generator and error state at
// exit (each set alone is clean); they stay apart until that is understood.

#include "tests/server/ServerProcess.h"

using testsupport::DroppedReported;
using testsupport::ServerProcess;
using testsupport::SignInOnce;

namespace {

TEST(LogWriterTest, TheServerKeepsSigningInWhileNobodyReadsItsLog) {
    ServerProcess server({.env = {{"BILLIARDS_LOG_QUEUE_LINES", "256"},
                                  {"BILLIARDS_NEW_ACCOUNT_BURST", "2000"},
                                  {"BILLIARDS_MAX_CONNECTIONS_PER_ADDRESS", "1000"},
                                  {"BILLIARDS_REQUESTS_PER_SECOND", "1000"}}});
    ASSERT_TRUE(server.Started());
    // Standard output is a pipe nobody reads from here on: it fills after a few hundred lines.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(SignInOnce(server.Address(), "stalled-" + std::to_string(i))) << "sign-in " << i;
    EXPECT_TRUE(server.Alive());

    // Read again: the lost lines are reported, and the server still stops cleanly.
    server.ReadInBackground();
    ASSERT_TRUE(testsupport::WaitFor([&] { return server.Count("\"log.dropped\"") > 0; }));
    EXPECT_EQ(server.Terminate(), 0);
    EXPECT_GT(DroppedReported(server.Text()), 1000);
    EXPECT_EQ(server.Count("\"server.stop\""), 1);
}

TEST(LogWriterTest, TheServerOutlivesTheReaderOfItsLog) {
    ServerProcess server({});
    ASSERT_TRUE(server.Started());
    server.CloseLog();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(SignInOnce(server.Address(), "orphan-" + std::to_string(i))) << "sign-in " << i;
    EXPECT_TRUE(server.Alive());
    EXPECT_EQ(server.Terminate(), 0); // an exit, not SIGPIPE
}

} // namespace
