// Where a connection lives: the first ones on the network thread itself (the service reads their
// frames in place and queues to them in place), the rest on the I/O threads. Frames cross
// between the two kinds in both directions, and the service is called on the network thread
// only, whichever kind a connection is.

#include "tests/server/TestSupport.h"

#include "server/transport/IoThreads.h"
#include "server/transport/Listener.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

using namespace srv;

namespace {

// Relays every frame to every other open connection, prefixed with the sender's number, and
// notes any call that comes on another thread than the network thread.
struct Relay : ConnectionHandler {
    std::thread::id networkThread;
    std::vector<std::shared_ptr<Connection>> open;
    std::atomic<int> wrongThread{0}, opened{0}, closed{0};

    void Check() {
        if (std::this_thread::get_id() != networkThread) ++wrongThread;
    }
    void OnOpen(const std::shared_ptr<Connection>& c) override {
        Check();
        open.push_back(c);
        ++opened;
    }
    void OnFrame(Connection& from, std::string_view frame) override {
        Check();
        auto out = std::make_shared<const std::string>(std::to_string(from.Id()) + ":" + std::string(frame));
        for (auto& c : open)
            if (c.get() != &from) c->Send(out);
    }
    void OnClose(Connection& c, std::string_view) override {
        Check();
        std::erase_if(open, [&](auto& p) { return p.get() == &c; });
        ++closed;
    }
};

TEST(ConnectionPlacement, FramesCrossBetweenConnectionsOnTheNetworkThreadAndOnTheIoThreads) {
    // The I/O threads outlive the network context: an accept still queued there at the end
    // holds a socket of theirs, destroyed with the context (the server keeps the same order).
    IoThreads ioThreads(2);
    boost::asio::io_context io{1};
    auto work = boost::asio::make_work_guard(io);
    Relay relay;
    ListenerOptions options;
    options.connectionsOnNetworkThread = 2; // two in place, then two on the I/O threads
    {
        Listener listener(io, &ioThreads, options, relay, [](std::string_view) { return HttpReply{}; });
        std::string error;
        ASSERT_TRUE(listener.Start(error)) << error;
        std::thread network([&] {
            relay.networkThread = std::this_thread::get_id();
            io.run();
        });
        constexpr int kClients = 4;
        std::vector<std::unique_ptr<testsupport::BareWebSocket>> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<testsupport::BareWebSocket>());
            ASSERT_TRUE(clients.back()->Connect(listener.Port(), 1 << 16)) << "client " << i;
            // One at a time, so that the placement follows the order of the connections.
            ASSERT_TRUE(testsupport::WaitFor([&] { return relay.opened == i + 1; }));
        }
        for (int round = 0; round < 50; ++round)
            for (int i = 0; i < kClients; ++i) {
                ASSERT_TRUE(clients[static_cast<std::size_t>(i)]->Send("r" + std::to_string(round)));
                // Each of the others gets it, whichever thread either side lives on.
                for (int j = 0; j < kClients; ++j) {
                    if (j == i) continue;
                    auto got = clients[static_cast<std::size_t>(j)]->Read();
                    ASSERT_TRUE(got) << "client " << j << " lacks round " << round << " from " << i;
                    EXPECT_EQ(got->substr(got->find(':') + 1), "r" + std::to_string(round));
                }
            }
        for (auto& c : clients)
            c->Close();
        EXPECT_TRUE(testsupport::WaitFor([&] { return relay.closed == kClients; }));
        EXPECT_EQ(relay.wrongThread, 0) << "the service is called on the network thread only";
        boost::asio::post(io, [&] { listener.Stop(); });
        work.reset();
        boost::asio::post(io, [&] { io.stop(); });
        network.join();
    }
    ioThreads.Stop();
}

} // namespace
