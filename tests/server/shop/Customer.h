#pragma once
// A customer of the shop tests: a service client that signs in, sends game-server requests and
// keeps every event the server sends it (code and JSON text).

#include "tests/server/TestSupport.h"

#include "game/online/MyEventCode.h"
#include "game/online/records/J_Inventory.h"
#include "game/online/records/J_LoginInfo.h"

namespace shoptest {

using namespace svc;
using testsupport::TestServer;
using testsupport::WaitFor;

class Customer : public ServiceListener {
public:
    explicit Customer(const std::string& userId) {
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
            const std::string* text = content.As<std::string>();
            events.push_back({code, text ? *text : std::string()});
        });
    }
    void OnJoinedLobby() override { ++lobby; }
    void OnAccountTokenIssued(const std::string& t) override { client.Auth.AccountToken = t; }
    void OnDisconnected(const std::string&) override { ++disconnected; }

    void SignIn(TestServer& server) {
        ASSERT_TRUE(client.ConnectToMaster(server.Address()));
        ASSERT_TRUE(Pump([&] { return lobby > 0 || disconnected > 0; }));
        ASSERT_EQ(lobby, 1);
    }
    bool Pump(const std::function<bool()>& done) {
        return WaitFor(done, [&] { client.Service(); });
    }
    int Count(MyEventCode code) const {
        int n = 0;
        for (const auto& e : events)
            n += e.first == ToByte(code);
        return n;
    }
    std::string Last(MyEventCode code) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->first == ToByte(code)) return it->second;
        return {};
    }
    // Sends a request and waits for `answer` to arrive once more.
    std::string Ask(MyEventCode code, Dict params, MyEventCode answer) {
        int before = Count(answer);
        params.Set(0, Value(ToByte(code)));
        EXPECT_TRUE(client.OpCustom(100, params));
        EXPECT_TRUE(Pump([&] { return Count(answer) > before; }))
            << "no answer to " << static_cast<int>(code);
        return Last(answer);
    }
    J_Inventory Inventory() {
        return *J_Inventory::FromJSON(Ask(MyEventCode::INVENTORY, {}, MyEventCode::INVENTORY));
    }

    ServiceClient client;
    int lobby = 0, disconnected = 0;
    std::vector<std::pair<std::uint8_t, std::string>> events;
};

} // namespace shoptest
