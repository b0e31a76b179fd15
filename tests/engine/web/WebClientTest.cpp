// HTTP GET against a real socket on 127.0.0.1: answers, statuses, the time-out, a refused
// connection, the size cap, and that everything completes inside Poll.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LocalHttpServer.h"
#include "engine/web/WebClient.h"

using eng::WebClient;
using eng::WebRequestPtr;
using eng::WebResponse;

namespace {

// Polls like a frame loop until every request is done; gives up after `limitSeconds` of wall time
// so a broken transport fails the test instead of hanging it.
void PollUntilIdle(WebClient& web, double limitSeconds = 15) {
    // The steady clock is unaffected by changes to the system time, so the limit holds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (web.Pending() > 0 && std::chrono::steady_clock::now() < until) {
        web.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

TEST(WebClient, AnswersArriveInPollWithStatusAndBody) {
    LocalHttpServer server;
    WebClient web;
    int callbacks = 0;
    WebResponse seen;
    // The callback writes to callbacks and seen by reference, so both have to outlive the polling
    // below.
    WebRequestPtr ok =
        web.Get({.url = server.Url("/ok"), .timeoutSeconds = 5, .onDone = [&](const WebResponse& r) {
                     ++callbacks;
                     seen = r;
                 }});
    WebRequestPtr empty = web.Get({.url = server.Url("/empty"), .timeoutSeconds = 5});
    WebRequestPtr missing = web.Get({.url = server.Url("/missing"), .timeoutSeconds = 5});
    EXPECT_FALSE(ok->IsDone()); // nothing completes outside Poll
    PollUntilIdle(web);

    ASSERT_TRUE(ok->IsDone());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(seen.Succeeded());
    EXPECT_EQ(seen.m_Status, 200);
    EXPECT_EQ(seen.m_Body, "hello");
    EXPECT_EQ(seen.m_Error, "");

    ASSERT_TRUE(empty->IsDone());
    EXPECT_TRUE(empty->Response().Succeeded());
    EXPECT_EQ(empty->Response().m_Body, "");

    ASSERT_TRUE(missing->IsDone());
    // A 404 is a complete answer: it is received, with status and body kept, but does not count as
    // success and carries an error text.
    EXPECT_TRUE(missing->Response().m_Received);
    EXPECT_EQ(missing->Response().m_Status, 404);
    EXPECT_FALSE(missing->Response().Succeeded());
    EXPECT_EQ(missing->Response().m_Body, "nope");
    EXPECT_EQ(missing->Response().m_Error, "HTTP status 404");
}

TEST(WebClient, ASilentServerTimesOutWithoutBlockingTheCaller) {
    LocalHttpServer server;
    WebClient web;
    // Taken before the request starts, so the measured time covers the whole wait.
    const auto before = std::chrono::steady_clock::now();
    WebRequestPtr slow = web.Get({.url = server.Url("/slow"), .timeoutSeconds = 0.3});
    // A poll returns while the request still waits (a blocking transport would have finished it).
    web.Poll();
    EXPECT_FALSE(slow->IsDone());
    PollUntilIdle(web);
    ASSERT_TRUE(slow->IsDone());
    // No answer came at all, which tells a time-out apart from an HTTP error such as the 404
    // above.
    EXPECT_FALSE(slow->Response().m_Received);
    EXPECT_EQ(slow->Response().m_Error, "timed out after 0.3 s");
    // Slightly below the 300 ms limit, to leave room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(290));
}

TEST(WebClient, RefusedConnectionsAndBadAddressesFailWithAReason) {
    WebClient web;
    // The port was bound and closed again just before, so the connection is refused at once
    // instead of running into the 5 s limit.
    WebRequestPtr refused =
        web.Get({.url = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/settings",
                 .timeoutSeconds = 5});
    // Only the scheme is at issue here: a file address must fail like any other bad address and
    // return no body.
    WebRequestPtr file = web.Get({.url = "file:///etc/passwd", .timeoutSeconds = 5});
    WebRequestPtr junk = web.Get({.url = "::not a url::", .timeoutSeconds = 5});
    PollUntilIdle(web);
    // All three fail in the same form: done, nothing received, an empty body and a reason. Callers
    // need no separate path for addresses that could never be sent.
    for (const WebRequestPtr& r : {refused, file, junk}) {
        SCOPED_TRACE(r->Def().url);
        ASSERT_TRUE(r->IsDone());
        EXPECT_FALSE(r->Response().m_Received);
        EXPECT_FALSE(r->Response().Succeeded());
        EXPECT_FALSE(r->Response().m_Error.empty());
        EXPECT_EQ(r->Response().m_Body, "");
    }
    // Leaving out the first letter accepts both "Connect" and "connect" in the error text.
    EXPECT_NE(refused->Response().m_Error.find("onnect"), std::string::npos) << refused->Response().m_Error;
}

TEST(WebClient, AnswerLongerThanTheCapFails) {
    LocalHttpServer server;
    WebClient web;
    // The body is 2 << 20 = 2097152 bytes. The first cap of 1 << 20 = 1048576 is exceeded, while
    // the second of 4 << 20 leaves room, so the same path shows both outcomes.
    WebRequestPtr big = web.Get({.url = server.Url("/big"), .timeoutSeconds = 5, .maxBodyBytes = 1 << 20});
    WebRequestPtr roomy = web.Get({.url = server.Url("/big"), .timeoutSeconds = 5, .maxBodyBytes = 4 << 20});
    PollUntilIdle(web);
    ASSERT_TRUE(big->IsDone());
    EXPECT_FALSE(big->Response().Succeeded());
    EXPECT_EQ(big->Response().m_Error, "answer longer than 1048576 bytes");
    ASSERT_TRUE(roomy->IsDone());
    EXPECT_EQ(roomy->Response().m_Body.size(), 2u << 20);
}

TEST(WebClient, ACancelledRequestNeverCallsBackAndCallbacksMayStartRequests) {
    LocalHttpServer server;
    WebClient web;
    bool cancelledCalled = false;
    WebRequestPtr cancelled =
        web.Get({.url = server.Url("/ok"), .timeoutSeconds = 5, .onDone = [&](const WebResponse&) {
                     cancelledCalled = true;
                 }});
    // Cancelled before the first Poll, so the callback has had no chance to run yet.
    cancelled->Cancel();

    // Declared outside the callback so that the handle is still there to check after polling ends.
    WebRequestPtr second;
    // The returned handle is dropped on purpose of the check below: the request must still run and
    // call back without the caller holding it.
    web.Get({.url = server.Url("/ok"), .timeoutSeconds = 5, .onDone = [&](const WebResponse&) {
                 second = web.Get({.url = server.Url("/empty"), .timeoutSeconds = 5});
             }});
    // The request started inside the callback adds to the pending ones, so this loop has to carry
    // it to its end too.
    PollUntilIdle(web);
    EXPECT_FALSE(cancelledCalled);
    // A cancelled request does not become done, so code that waits for IsDone alone would wait
    // forever.
    EXPECT_FALSE(cancelled->IsDone());
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsDone());
    EXPECT_TRUE(second->Response().Succeeded());
}
