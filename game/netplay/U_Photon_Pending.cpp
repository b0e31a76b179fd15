// Scaffolding while the two halves are written: empty definitions of the U_Photon members
// that neither half defines yet, so the game links. Each half removes the lines it defines;
// the file goes when it is empty.

#include "game/online/U_Photon.h"

// ---- match side (U_Photon_Partial_Game.cpp takes these over) ----

void U_Photon::JoinRandomRoom() {}
void U_Photon::CreateRoom(int) {}
void U_Photon::Send_Match_Userinfo() {}
void U_Photon::Send_Match_Items() {}
void U_Photon::Send_Match_Start() {}
void U_Photon::Send_Giveup() {}
void U_Photon::Send_MathcCheckChalk(int) {}
void U_Photon::Send_Turn_Result(int) {}
void U_Photon::Send_Shot(float, eng::Vector2, float, float) {}
void U_Photon::Send_Cue(float, float) {}
void U_Photon::Send_Collision(const svc::Dict&) {}
void U_Photon::Send_LastBallPosition() {}
void U_Photon::Send_BallMove() {}
void U_Photon::Send_Chat(int) {}
void U_Photon::Send_Rematch() {}
void U_Photon::Send_Timeout() {}
void U_Photon::Send_BallSyncMessage(int, const svc::Value&, const svc::Value&) {}
eng::Task U_Photon::Send_Ball4_Throw() {
    co_return;
}
void U_Photon::CallbackGameEvent(std::uint8_t, const svc::Value&, int) {}
eng::Task U_Photon::IE_Rematch() {
    co_return;
}
void U_Photon::Proc_Match_Start(const J_MatchStart&) {}
void U_Photon::Proc_Shot(const svc::Dict&) {}
void U_Photon::Proc_LastBallPosition(const svc::Dict&) {}
void U_Photon::Proc_BallMove(const svc::Dict&) {}
void U_Photon::Proc_BallSyncMessage(const svc::Dict&) {}
void U_Photon::Proc_Ball4_Throw(const svc::Dict&) {}
eng::Task U_Photon::IE_Proc_TurnNext(J_TurnNext) {
    co_return;
}
