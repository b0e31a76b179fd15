#pragma once
// What the table asks of the online client: the events to the opponent and the requests to the
// game server that a turn produces, and the few questions about the connection that the
// session steps need. The online client implements it and installs it for its World while it
// lives (so practice on the game's table goes through it too, and sends nothing while signed
// out); where there is no online client (the shot simulator, a table built on its own, the
// server) the null link answers: it sends nothing and reports no connection. A misspelt or
// re-signed call fails to compile here.

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/task/Task.h"
#include "game/online/records/J_ServerMaintenance.h"
#include "game/online/records/J_TurnResult.h"
#include "game/online/service/Value.h"
#include "game/rules/GameType.h"

#include <cstdint>
#include <string>

class MatchLink {
public:
    virtual ~MatchLink() = default;

    // ---- events to the opponent ----
    // The stroke (SHOT): heading, spin point after the item boost, power, cut/follow.
    virtual void Send_Shot(float Angle, eng::Vector2 Spin, float Power, float CutFollow) = 0;
    // The cue's direction and the HUD's power, several times a second (CUE).
    virtual void Send_Cue(float Angle, float Power) = 0;
    // A keyframe of the moving balls (COLLISION), as U_BallRec::ToMessage writes it.
    virtual void Send_Collision(const svc::Dict& Keyframe) = 0;
    // A ball event for the opponent's messages (BALL_SYNC_MESSAGE): the U_BallSyncMessage id and
    // up to two values (nil for none).
    virtual void Send_BallSyncMessage(int Id, const svc::Value& Value, const svc::Value& Value2) = 0;
    // The cue ball's position during ball in hand (BALL_MOVE).
    virtual void Send_BallMove() = 0;

    // ---- requests to the game server ----
    // The striker's judgement of the turn (TURN_RESULT).
    virtual void Send_Turn_Result(const J_TurnResult& Result) = 0;

    // ---- the session ----
    // Back to the master server from a room; the task ends when the move is done or refused.
    virtual eng::Task ConnectToMasterServer(bool Rematch) = 0;
    virtual void JoinRandomRoom() = 0;
    virtual void CreateRoom(int MaxPlayers) = 0;
    virtual void Logout() = 0;

    // ---- the table's match HUD and popups ----
    // The multiplayer service's server time, seconds (it wraps at 2^32 ms).
    virtual double ServerTime() const = 0;
    virtual bool IsSignedIn() const = 0;
    virtual void Send_Timeout() = 0;        // this player's shot clock ran out
    virtual void Send_Chat(int Phrase) = 0; // a chat phrase to the opponent
    virtual void Send_Match_Items() = 0;    // the equipped items, when the match is found
    virtual void Send_Match_Start() = 0;    // the ready popup's time is up
    virtual void Send_Giveup() = 0;
    virtual void Send_Rematch() = 0; // a private match's rematch asked for, to the other player
    virtual void Send_GetUserinfo(std::int64_t IdxDB) = 0; // a player's card
    // A practice game starts (1) or ends (0) on a table of that type.
    virtual void Send_SingleGame(int Start, GameType Type) = 0;
    virtual void SetHeartbeat(bool On) = 0; // the connection manager's heartbeat
    virtual void GoMasterServer() = 0;      // leave the room for the master server

    // ---- questions ----
    // The local player's id in the match records (J_TurnNext entries); empty when offline.
    virtual std::string GetPlayerName() const = 0;
    virtual bool IsOnMasterServer() const = 0;
    virtual bool IsLobbyJoinFailed() const = 0;
    // The announced maintenance window (an empty StartDate when none).
    virtual const J_ServerMaintenance& ServerMaintenance() const = 0;

    // The World's link: the one installed, or the null link.
    static MatchLink& Get();
    // Installs a link for the current World (nullptr goes back to the null link). The caller
    // keeps it alive until it installs nullptr.
    static void Install(MatchLink* Link);
};

// Sends nothing and is never connected.
class NullMatchLink final : public MatchLink {
public:
    void Send_Shot(float, eng::Vector2, float, float) override {}
    void Send_Cue(float, float) override {}
    void Send_Collision(const svc::Dict&) override {}
    void Send_BallSyncMessage(int, const svc::Value&, const svc::Value&) override {}
    void Send_BallMove() override {}
    void Send_Turn_Result(const J_TurnResult&) override {}
    eng::Task ConnectToMasterServer(bool) override;
    void JoinRandomRoom() override {}
    void CreateRoom(int) override {}
    void Logout() override {}
    std::string GetPlayerName() const override { return {}; }
    bool IsOnMasterServer() const override { return false; }
    bool IsLobbyJoinFailed() const override { return false; }
    double ServerTime() const override { return 0; }
    bool IsSignedIn() const override { return false; }
    void Send_Timeout() override {}
    void Send_Chat(int) override {}
    void Send_Match_Items() override {}
    void Send_Match_Start() override {}
    void Send_Giveup() override {}
    void Send_Rematch() override {}
    void Send_GetUserinfo(std::int64_t) override {}
    void Send_SingleGame(int, GameType) override {}
    void SetHeartbeat(bool) override {}
    void GoMasterServer() override {}
    const J_ServerMaintenance& ServerMaintenance() const override { return m_None; }

private:
    J_ServerMaintenance m_None;
};
