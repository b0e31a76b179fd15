#pragma once
// Two devices meeting in a match room and going through the start handshake, for the tests
// that play matches against a server (in this process or a forked billiards-server).

#include "game/online/MyEventCode.h"
#include "game/online/records/J_LoginInfo.h"
#include "game/online/records/J_MatchStart.h"
#include "game/online/records/J_MatchUserinfo.h"
#include "game/online/records/U_GameType.h"
#include "game/online/service/ServiceClient.h"
#include "tests/server/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace matchplay {

using namespace svc;
using testsupport::WaitFor;

struct Received {
    std::uint8_t code;
    Value content;
};

class Device : public ServiceListener {
public:
    explicit Device(const std::string& userId) : id(userId) {
        client.Auth.UserId = userId;
        J_LoginInfo login;
        login.VersionCode = 100;
        login.ClientVersion = "1.0.0.100";
        login.Nickname = userId;
        client.Auth.PostData = login.ToJSON();
        client.NickName = userId;
        client.AppVersion = "1";
        client.AddListener(this);
        client.AddEventCallback([this](std::uint8_t code, const Value& content, int) {
            events.push_back({code, content});
        });
    }
    void OnJoinedLobby() override { ++lobbyJoined; }
    void OnJoinedRoom() override { ++roomJoined; }
    void OnJoinRandomFailed(std::int32_t code, const std::string&) override { failures.push_back(code); }
    void OnCreateRoomFailed(std::int32_t code, const std::string& m) override {
        failures.push_back(code);
        lastFailure = m;
    }
    void OnDisconnected(const std::string&) override { ++disconnected; }
    void OnAccountTokenIssued(const std::string& t) override { client.Auth.AccountToken = t; }

    int Count(MyEventCode code) const {
        int n = 0;
        for (const auto& e : events)
            n += e.code == ToByte(code);
        return n;
    }
    std::string LastText(MyEventCode code) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == ToByte(code)) {
                const std::string* s = it->content.As<std::string>();
                return s ? *s : std::string();
            }
        return {};
    }
    const Value* Last(MyEventCode code) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == ToByte(code)) return &it->content;
        return nullptr;
    }
    bool Op(MyEventCode code, Dict more = {}) {
        Dict d = std::move(more);
        d.Set(0, Value(ToByte(code)));
        return client.OpCustom(100, d);
    }

    std::string id;
    ServiceClient client;
    int lobbyJoined = 0, roomJoined = 0, disconnected = 0;
    std::vector<std::int32_t> failures;
    std::string lastFailure;
    std::vector<Received> events;
};

inline bool Pump(std::initializer_list<Device*> players, const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    return WaitFor(
        done,
        [&] {
            for (auto* p : players)
                p->client.Service();
        },
        timeout);
}

// A friendly or private match key of that discipline.
inline std::string Key(GameType type, int winPoint, const std::string& password, int shotTime = 30) {
    U_GameType t;
    t.SetGameType(type);
    if (password.empty())
        t.SetFriendly(1, winPoint);
    else
        t.SetPrivate(1, password, winPoint);
    t.m_MaxShotTime = shotTime;
    return t.ToJSON();
}

inline RoomOptions MatchRoom(const std::string& key) {
    RoomOptions o;
    o.MaxPlayers = 2;
    o.PublishUserId = true;
    o.CustomRoomProperties.Set("C0", Value(key));
    o.CustomRoomPropertiesForLobby = {"C0"};
    return o;
}

// Creates (a) and joins (b) the room of `key`.
inline void Meet(Device& a, Device& b, const std::string& key) {
    ASSERT_TRUE(a.client.OpCreateRoom("", MatchRoom(key), "Ranking2"));
    ASSERT_TRUE(Pump({&a}, [&] { return a.roomJoined > 0 || !a.failures.empty(); }));
    ASSERT_EQ(a.roomJoined, 1) << a.lastFailure;
    ASSERT_TRUE(
        b.client.OpJoinRandomRoom(Table{{"C0", Value(key)}}, 2, proto::MatchMode::FillRoom, "Ranking2"));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.roomJoined > 0; }));
}

struct Game {
    Device* breaker = nullptr;
    Device* second = nullptr;
    J_MatchStart start;
    J_MatchUserinfo users;
    int turn = 0;
    Device& Who(char c) { return c == 'K' ? *breaker : *second; }
};

// Both players in the room go through the handshake until MATCH_START.
inline void StartMatch(Device& a, Device& b, Game& g) {
    int startsA = a.Count(MyEventCode::MATCH_START), startsB = b.Count(MyEventCode::MATCH_START);
    int infoA = a.Count(MyEventCode::MATCH_USERINFO), infoB = b.Count(MyEventCode::MATCH_USERINFO);
    for (Device* p : {&a, &b})
        ASSERT_TRUE(p->Op(MyEventCode::MATCH_USERINFO, Dict{{1, Value(std::int32_t{0})}}));
    ASSERT_TRUE(Pump({&a, &b}, [&] {
        return a.Count(MyEventCode::MATCH_USERINFO) > infoA && b.Count(MyEventCode::MATCH_USERINFO) > infoB;
    }));
    auto users = J_MatchUserinfo::FromJSON(a.LastText(MyEventCode::MATCH_USERINFO));
    ASSERT_TRUE(users);
    g.users = *users;
    ASSERT_EQ(users->m_Info.size(), 2u);
    EXPECT_EQ(users->m_Info[0].Nickname, a.id);
    EXPECT_EQ(users->m_Info[1].ID, b.id);
    ASSERT_TRUE(a.Op(MyEventCode::MATCH_ITEMS, Dict{{1, Value("cue_a")}}));
    ASSERT_TRUE(b.Op(MyEventCode::MATCH_ITEMS, Dict{{1, Value("cue_b")}}));
    ASSERT_TRUE(a.Op(MyEventCode::MATCH_START));
    ASSERT_TRUE(b.Op(MyEventCode::MATCH_START));
    ASSERT_TRUE(Pump({&a, &b}, [&] {
        return a.Count(MyEventCode::MATCH_START) > startsA && b.Count(MyEventCode::MATCH_START) > startsB;
    }));
    auto start = J_MatchStart::FromJSON(a.LastText(MyEventCode::MATCH_START));
    ASSERT_TRUE(start);
    ASSERT_EQ(start->m_Info.size(), 2u);
    EXPECT_EQ(a.LastText(MyEventCode::MATCH_START), b.LastText(MyEventCode::MATCH_START));
    g.start = *start;
    g.breaker = start->m_Info[0].ID == a.id ? &a : &b;
    g.second = g.breaker == &a ? &b : &a;
    EXPECT_EQ(start->m_Info[1].ID, g.second->id);
    EXPECT_EQ(start->m_Info[0].Cue, g.breaker == &a ? "cue_a" : "cue_b");
    g.turn = 0;
}

} // namespace matchplay
