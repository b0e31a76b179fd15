#pragma once
// The online client: the persistent holder of the player's account data and of the current
// match, and the one sender of the game's requests to the game server and events to the
// opponent (through GPhotonManager). It lives on the game-state holder, kept across scene
// loads.
//
// Its fields are read from every layer (the table loader, the map settings, the win-point
// rule, the HUD); its behaviour is defined in game/netplay, because its two event receivers
// drive the game state, the table, the HUD and the popups:
//   U_Photon.cpp               creation, start-up, the receivers' registration
//   U_Photon_Partial_Lobby.cpp sign-in, the lobby requests and events, back to the master
//   U_Photon_Partial_Game.cpp  matchmaking, the start handshake, the match events, the turns
// While it lives it is the World's MatchLink (the seam the table sends through).

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"
#include "game/online/MyEventCode.h"
#include "game/online/records/J_CCU2.h"
#include "game/online/records/J_ChampInfo.h"
#include "game/online/records/J_Event_Gift.h"
#include "game/online/records/J_GameType.h"
#include "game/online/records/J_Inventory.h"
#include "game/online/records/J_LoginInfo.h"
#include "game/online/records/J_MatchStart.h"
#include "game/online/records/J_Ranking.h"
#include "game/online/records/J_ServerMaintenance.h"
#include "game/online/records/J_TurnNext.h"
#include "game/online/records/J_TurnResult.h"
#include "game/online/records/J_UserConnectionState.h"
#include "game/online/records/J_Userinfo.h"
#include "game/online/records/U_GameType.h"
#include "game/online/service/ServiceClient.h"
#include "game/online/service/Value.h"
#include "game/rules/GameType.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class MatchLink;
namespace eng {
class Texture;
}

class U_Photon : public GSingleton<U_Photon>, public svc::ServiceListener {
public:
    U_Photon();
    ~U_Photon() override;

    // ---- the match (match side) ----
    // The match looked for or played. A fresh holder has no game type yet (NONE), so the table
    // scene opened on its own keeps the type its map gives.
    U_GameType m_GameType = NoGameType();
    J_MatchStart m_MatchStart;
    // Seconds the other device waits before replaying a received shot.
    float m_BallSync = 0.8f;
    // Added to m_BallSync before the striker reports its result, so the other device has
    // finished its delayed replay by then.
    float m_BallResultDelay = 0.4f;
    // Game time of this client's last shot, moved on by most ball events it sends.
    float m_BallSyncTime = 0;
    eng::TaskId m_IE_Rematch;
    // The other player of the running match dropped and may come back (the game server said
    // so); the table waits for them.
    bool m_OpponentInactive = false;
    // This client came back into its match's room: the server's start, turn and ball
    // messages that follow restore the table instead of starting a new match.
    bool m_Rejoining = false;
    // This room's match has had its MATCH_RESULT: the other player leaving changes nothing.
    bool m_MatchEnded = false;
    // The match's last TURN_NEXT (End) has come: its MATCH_RESULT follows, and no stroke may be
    // played meanwhile (the server has closed the match and would drop it unjudged).
    bool m_MatchDecided = false;
    // The turn number whose TURN_NEXT is still setting the table up (its notices shown one
    // after another, then the table's changes and the ball selection); -1 when none. This
    // player may strike only once it is done.
    int m_TurnSettingUp = -1;

    // ---- the account (lobby side) ----
    J_Userinfo m_UserInfo;
    J_ChampInfo m_ChampInfo;
    J_Inventory m_Inventory;
    J_Event_Gift m_Event_Gift;
    J_GameType m_GameTypeList;
    J_ServerMaintenance m_ServerMaintenance;
    J_CCU2 m_CCU;
    std::string m_GameID;
    std::string m_Nickname;
    bool m_PlatformLogined = false;
    std::array<J_Ranking, 4> m_Ranking{};
    std::string m_Nation;
    std::shared_ptr<eng::Texture> m_PlayerPic; // the platform picture; dropped when "main" loads
    // Where the master server is, for tools and tests: "ws://host:port" (or "wss://…"; a bare
    // host[:port] gets "ws://"). Empty: the environment variable BILLIARDS_MASTER, else the
    // build settings' live or test host (U_State::LocalServer).
    std::string m_MasterServerAddress;

    // ---- engine ----
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // ---- sign-in and the way back (lobby side) ----
    bool Login(const std::string& ID, const std::string& Nickname);
    J_LoginInfo GetLoginInfo(const std::string& Nickname, bool InGameScene) const;
    void Logout();
    eng::Task ConnectToMasterServer(bool InGameScene);
    void GoMasterServer();
    eng::Task IE_GoMasterServer();
    void ResetInventory();
    // The master server's address as Login uses it (see m_MasterServerAddress).
    std::string MasterAddress() const;
    // The web documents' origin on the same host: "http://host:port" ("https://" for a "wss"
    // master, whose port speaks only TLS).
    std::string WebAddress() const;

    // ---- requests (lobby side); each is dropped when not connected ----
    void Send_Myinfo();
    void Send_Ranking(int DWMS, int Pos);
    void Send_GetUserinfo(std::int64_t IdxDB);
    void Send_Itemlist(const std::string& ItemType);
    void Send_Inventory();
    void Send_Equip(const std::string& ItemType, const std::string& ItemName);
    void Send_Buy(std::int64_t IdxItem, const std::string& ItemType);
    void Send_Event_Video_AD();
    void Send_Event_Video_AD_Reward(const std::string& Type);
    void Send_Charge_Chip(int Tier);
    // The purse-changing requests above (BUY, CHARGE_CHIP, EVENT_VIDEO_AD_REWARD) each carry a
    // request id of their own in key 10 and are kept until their answer arrives; after a
    // sign-in (a reconnect) the ones still waiting go again with the same ids, so the server
    // applies each once.
    void ResendMoneyRequests();
    std::size_t PendingMoneyRequests() const { return m_MoneyRequests.size(); }
    void Send_AccountMigrationCheck(const std::string& MasterDeviceID);
    void Send_AccountMigration(const std::string& MasterDeviceID);
    void Send_DeleteAccount();
    void Send_UserPicture(const std::string& PicURL);
    void Send_SingleGame(bool Playing, GameType GType);

    // ---- matchmaking and requests (match side) ----
    void JoinRandomRoom();
    void CreateRoom(int MaxPlayers);
    void Send_Match_Userinfo();
    void Send_Match_Items();
    void Send_Match_Start();
    void Send_Giveup();
    void Send_MathcCheckChalk(int GameTypeID);
    void Send_Turn_Result(int Cushion);
    // The result as the cue filled it (the turn it was struck in, the pocketed balls).
    void Send_Turn_Result(const J_TurnResult& Result);
    // The room wait of a search: Random01 in [0, 1] picks between the settings' bounds for a
    // private or an open match; the answer is held to 1 ... 60 s.
    static float DrawRoomWait(bool Private, float Random01);

    // ---- events to the opponent (match side) ----
    void Send_Shot(float Angle, eng::Vector2 Spin, float Power, float CutFollow);
    void Send_Cue(float Angle, float Power);
    void Send_Collision(const svc::Dict& Keyframe);
    void Send_LastBallPosition();
    void Send_BallMove();
    void Send_Chat(int Idx);
    void Send_Rematch();
    void Send_Timeout();
    void Send_BallSyncMessage(int Id, const svc::Value& Value, const svc::Value& Value2);
    eng::Task Send_Ball4_Throw();

    // ---- the two event receivers ----
    void CallbackLobbyEvent(std::uint8_t eventCode, const svc::Value& content, int senderId);
    void CallbackGameEvent(std::uint8_t eventCode, const svc::Value& content, int senderId);

    // ---- service callbacks (both sides) ----
    void OnJoinedLobby() override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(std::int32_t code, const std::string& message) override;
    void OnCreateRoomFailed(std::int32_t code, const std::string& message) override;
    void OnJoinRandomFailed(std::int32_t code, const std::string& message) override;
    void OnDisconnected(const std::string& cause) override;
    void OnCustomAuthenticationFailed(const std::string& reason) override;
    // A guest id's first sign-in: the token its later sign-ins must present (kept per game id
    // in the player's settings).
    void OnAccountTokenIssued(const std::string& token) override;
    void OnPlayerEnteredRoom(const svc::Player& player) override;
    void OnPlayerLeftRoom(const svc::Player& player, bool inactive) override;

private:
    static U_GameType NoGameType() {
        U_GameType t;
        t.SetGameType(GameType::NONE);
        return t;
    }

    // lobby side
    void Proc_USERINFO(const J_Userinfo& Info);
    void Send_CCU();
    eng::Task IE_ServerMaintenance();
    eng::Task IE_SignOutWatch();
    J_Inventory m_DefaultInventory;
    std::array<float, 4> m_Send_Ranking_Time{};
    struct MoneyRequest {
        MyEventCode Code;
        std::vector<svc::Value> Args;
        std::string RequestId;
    };
    std::deque<MoneyRequest> m_MoneyRequests;
    void SendMoneyRequest(MyEventCode code, std::vector<svc::Value> args);
    // The answer to the oldest waiting request of that code arrived.
    void MoneyRequestAnswered(MyEventCode code);
    svc::Dict m_CCU_OP;

    // match side
    eng::Task IE_Rematch();
    void Proc_Match_Start(const J_MatchStart& Start);
    void Proc_Shot(const svc::Dict& Content);
    void Proc_LastBallPosition(const svc::Dict& Content);
    void Proc_BallMove(const svc::Dict& Content);
    void Proc_BallSyncMessage(const svc::Dict& Content);
    void Proc_Ball4_Throw(const svc::Dict& Content);
    eng::Task IE_Proc_TurnNext(J_TurnNext Next);
    void Proc_UserConnectionState(const J_UserConnectionState& State);
    eng::Task IE_HoldShotClock();
    // The match has started on this device (MATCH_START arrived, no MATCH_RESULT yet).
    bool InMatch() const;

    // The MatchLink this object installs while it lives (defined with the match side).
    std::unique_ptr<MatchLink> m_Link;
};
