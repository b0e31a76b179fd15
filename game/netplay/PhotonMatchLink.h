#pragma once
// The online client as the table's MatchLink: every call goes to U_Photon (its lobby and match
// sides) or to the connection through the match side's wire. U_Photon makes one and installs
// it for its World while it lives, so an online match never talks through the null link.

#include "game/state/MatchLink.h"

class U_Photon;

class PhotonMatchLink final : public MatchLink {
public:
    explicit PhotonMatchLink(U_Photon& Photon) : m_Photon(Photon) {}

    void Send_Shot(float Angle, eng::Vector2 Spin, float Power, float CutFollow) override;
    void Send_Cue(float Angle, float Power) override;
    void Send_Collision(const svc::Dict& Keyframe) override;
    void Send_BallSyncMessage(int Id, const svc::Value& Value, const svc::Value& Value2) override;
    void Send_BallMove() override;
    void Send_Turn_Result(const J_TurnResult& Result) override;
    eng::Task ConnectToMasterServer(bool Rematch) override;
    void JoinRandomRoom() override;
    void CreateRoom(int MaxPlayers) override;
    void Logout() override;
    double ServerTime() const override;
    bool IsSignedIn() const override;
    void Send_Timeout() override;
    void Send_Chat(int Phrase) override;
    void Send_Match_Items() override;
    void Send_Match_Start() override;
    void Send_Giveup() override;
    void Send_Rematch() override;
    void Send_GetUserinfo(std::int64_t IdxDB) override;
    void Send_SingleGame(int Start, GameType Type) override;
    void SetHeartbeat(bool On) override;
    void GoMasterServer() override;
    std::string GetPlayerName() const override;
    bool IsOnMasterServer() const override;
    bool IsLobbyJoinFailed() const override;
    const J_ServerMaintenance& ServerMaintenance() const override;

private:
    U_Photon& m_Photon;
};
