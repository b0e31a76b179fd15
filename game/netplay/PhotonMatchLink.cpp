// Each call of the table's link, forwarded to the online client.

#include "game/netplay/PhotonMatchLink.h"

#include "game/netplay/PhotonWire.h"
#include "game/online/U_Photon.h"

void PhotonMatchLink::Send_Shot(float Angle, eng::Vector2 Spin, float Power, float CutFollow) {
    m_Photon.Send_Shot(Angle, Spin, Power, CutFollow);
}
void PhotonMatchLink::Send_Cue(float Angle, float Power) {
    m_Photon.Send_Cue(Angle, Power);
}
void PhotonMatchLink::Send_Collision(const svc::Dict& Keyframe) {
    m_Photon.Send_Collision(Keyframe);
}
void PhotonMatchLink::Send_BallSyncMessage(int Id, const svc::Value& Value, const svc::Value& Value2) {
    m_Photon.Send_BallSyncMessage(Id, Value, Value2);
}
void PhotonMatchLink::Send_BallMove() {
    m_Photon.Send_BallMove();
}
void PhotonMatchLink::Send_Turn_Result(const J_TurnResult& Result) {
    m_Photon.Send_Turn_Result(Result);
}
eng::Task PhotonMatchLink::ConnectToMasterServer(bool Rematch) {
    return m_Photon.ConnectToMasterServer(Rematch);
}
void PhotonMatchLink::JoinRandomRoom() {
    m_Photon.JoinRandomRoom();
}
void PhotonMatchLink::CreateRoom(int MaxPlayers) {
    m_Photon.CreateRoom(MaxPlayers);
}
void PhotonMatchLink::Logout() {
    m_Photon.Logout();
}
double PhotonMatchLink::ServerTime() const {
    return PhotonWire::Get().ServerTime();
}
bool PhotonMatchLink::IsSignedIn() const {
    return PhotonWire::Get().IsLogined();
}
void PhotonMatchLink::Send_Timeout() {
    m_Photon.Send_Timeout();
}
void PhotonMatchLink::Send_Chat(int Phrase) {
    m_Photon.Send_Chat(Phrase);
}
void PhotonMatchLink::Send_Match_Items() {
    m_Photon.Send_Match_Items();
}
void PhotonMatchLink::Send_Match_Start() {
    m_Photon.Send_Match_Start();
}
void PhotonMatchLink::Send_Giveup() {
    m_Photon.Send_Giveup();
}
void PhotonMatchLink::Send_Rematch() {
    m_Photon.Send_Rematch();
}
void PhotonMatchLink::Send_GetUserinfo(std::int64_t IdxDB) {
    m_Photon.Send_GetUserinfo(IdxDB);
}
void PhotonMatchLink::Send_SingleGame(int Start, GameType Type) {
    m_Photon.Send_SingleGame(Start != 0, Type);
}
void PhotonMatchLink::SetHeartbeat(bool On) {
    PhotonWire::Get().SetHeartbeat(On);
}
void PhotonMatchLink::GoMasterServer() {
    m_Photon.GoMasterServer();
}
std::string PhotonMatchLink::GetPlayerName() const {
    return m_Photon.m_GameID;
}
bool PhotonMatchLink::IsOnMasterServer() const {
    return PhotonWire::Get().InMasterServer();
}
bool PhotonMatchLink::IsLobbyJoinFailed() const {
    return PhotonWire::Get().LobbyJoinFailed();
}
const J_ServerMaintenance& PhotonMatchLink::ServerMaintenance() const {
    return m_Photon.m_ServerMaintenance;
}
