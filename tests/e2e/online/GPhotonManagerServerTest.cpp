// The connection manager against the real billiards-server over real sockets: sign-in to the
// lobby, the heartbeat answered by the game server, a room, a dropped connection and the
// rejoin of the same room as the same actor. Frames run on the wall clock.
#include "game/online/GPhotonManager.h"

#include "engine/core/World.h"
#include "game/online/records/J_LoginInfo.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using STATE = GPhotonManager::STATE;
using Clock = std::chrono::steady_clock;

// Frames at the pace of the wall clock until `done()` holds or `seconds` pass.
bool RunUntil(eng::World& world, const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = Clock::now();
        world.Step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return true;
}

TEST(GPhotonManagerServer, SignInRoomDropAndRejoinTheSameRoom) {
    testsupport::ServerProcess server({.config = R"({"player_ttl_ms": 20000, "empty_room_ttl_ms": 20000})"});
    ASSERT_TRUE(server.Started());
    server.ReadInBackground();

    GPhotonManager::SetTransportFactory({});
    eng::World world;
    GPhotonManager* m = world.CreateObject("GPhotonManager")->AddComponent<GPhotonManager>();
    m->m_HeartbeatID = 30;
    m->m_MasterAddress = server.Address();
    int answers = 0;
    m->AddEventCall([&](std::uint8_t code, const svc::Value&, int sender) {
        if (code == 30 && sender == 0) ++answers;
    });

    J_LoginInfo login;
    login.VersionCode = 100;
    login.ClientVersion = "1.0.0.100";
    ASSERT_TRUE(m->Login("gpm_e2e_1", "gpm_e2e_1", login.ToJSON(), "1"));
    ASSERT_TRUE(RunUntil(
        world, [&] { return m->m_OnJoinedLobby != STATE::NONE; }, 10))
        << server.Text();
    ASSERT_EQ(m->m_OnJoinedLobby, STATE::OK) << server.Text();
    EXPECT_TRUE(m->InMasterServer() && m->IsConnected());

    // The game server answers every heartbeat: the count never builds up.
    m->m_Hearbeat = true;
    int most = 0;
    RunUntil(
        world,
        [&] {
            most = std::max(most, m->m_SendHeartbeat);
            return answers >= 2;
        },
        6);
    EXPECT_GE(answers, 2);
    EXPECT_LE(most, 1);

    ASSERT_TRUE(m->Client().OpCreateRoom("", svc::RoomOptions{}, "Ranking2"));
    ASSERT_TRUE(RunUntil(
        world, [&] { return m->m_InRoom; }, 10))
        << server.Text();
    EXPECT_TRUE(m->InGameServer());
    const std::string room = m->m_RoomName;
    const int actor = m->Client().LocalActorNumber();
    EXPECT_FALSE(room.empty());
    EXPECT_NE(actor, 0);

    // The connection drops: the manager sees it at once and rejoins through the game server.
    m->Client().Disconnect();
    ASSERT_TRUE(RunUntil(
        world, [&] { return m->m_Event_Reconnecting; }, 2));
    ASSERT_TRUE(RunUntil(
        world, [&] { return !m->m_Event_Reconnecting; }, 15))
        << server.Text();
    EXPECT_FALSE(m->m_Event_RejoinRoomFailed);
    EXPECT_TRUE(m->m_InRoom && m->InGameServer());
    EXPECT_EQ(m->m_RoomName, room);
    EXPECT_EQ(m->Client().LocalActorNumber(), actor);

    // And the heartbeat goes on being answered in the room.
    const int before = answers;
    RunUntil(
        world, [&] { return answers >= before + 2; }, 6);
    EXPECT_GE(answers, before + 2);
    EXPECT_FALSE(m->m_Event_Reconnecting);
}

} // namespace
