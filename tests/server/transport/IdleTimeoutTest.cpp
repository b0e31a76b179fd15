// The idle time-out: a connection that sends nothing is pinged after half the time-out and
// dropped when it answers nothing either; one that answers the pings stays open however long
// it sends no frame of its own.

#include "tests/server/TestSupport.h"

#include "server/transport/Listener.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <mutex>

using namespace srv;

namespace {

struct Recorder : ConnectionHandler {
    std::mutex m;
    std::vector<std::string> reasons;
    std::atomic<int> opened{0};
    void OnOpen(const std::shared_ptr<Connection>&) override { ++opened; }
    void OnFrame(Connection&, std::string_view) override {}
    void OnClose(Connection&, std::string_view reason) override {
        std::lock_guard lock(m);
        reasons.emplace_back(reason);
    }
    std::vector<std::string> Reasons() {
        std::lock_guard lock(m);
        return reasons;
    }
};

TEST(IdleTimeout, SilentPeerIsDroppedAndOneAnsweringPingsStays) {
    boost::asio::io_context io{1};
    auto work = boost::asio::make_work_guard(io);
    Recorder recorder;
    ListenerOptions options;
    options.idleTimeout = std::chrono::milliseconds(400);
    Listener listener(io, nullptr, options, recorder, [](std::string_view) { return HttpReply{}; });
    std::string error;
    ASSERT_TRUE(listener.Start(error)) << error;
    std::thread network([&] { io.run(); });

    testsupport::BareWebSocket answering, silent;
    ASSERT_TRUE(answering.Connect(listener.Port()));
    ASSERT_TRUE(silent.Connect(listener.Port()));
    ASSERT_TRUE(testsupport::WaitFor([&] { return recorder.opened == 2; }));
    // For four times the time-out the one answers every ping; the other reads (and so sees the
    // pings) but never answers.
    bool silentGone = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1600);
    while (std::chrono::steady_clock::now() < until) {
        EXPECT_FALSE(answering.Read(std::chrono::milliseconds(10))) << "no data frame is sent";
        if (!silentGone) silentGone = silent.WaitGone(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(silentGone) << "a silent peer must be dropped";
    EXPECT_EQ(recorder.Reasons(), std::vector<std::string>{"idle time-out"});

    boost::asio::post(io, [&] { listener.Stop(); });
    // A shutdown still reaches the open connection as a close frame and a close of its own.
    EXPECT_TRUE(answering.WaitGone());
    EXPECT_TRUE(testsupport::WaitFor([&] { return recorder.Reasons().size() == 2; }));
    work.reset();
    boost::asio::post(io, [&] { io.stop(); });
    network.join();
}

} // namespace
