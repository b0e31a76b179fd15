// Scaffolding while the two halves are written: empty definitions of the U_Photon members
// that neither half defines yet, so the game links. Each half removes the lines it defines;
// the file goes when it is empty.

#include "game/online/U_Photon.h"

// ---- lobby side (U_Photon_Partial_Lobby.cpp takes these over) ----

bool U_Photon::Login(const std::string&, const std::string&) {
    return false;
}
J_LoginInfo U_Photon::GetLoginInfo(const std::string&, bool) const {
    return {};
}
void U_Photon::Logout() {}
eng::Task U_Photon::ConnectToMasterServer(bool) {
    co_return;
}
void U_Photon::GoMasterServer() {}
eng::Task U_Photon::IE_GoMasterServer() {
    co_return;
}
void U_Photon::ResetInventory() {}
void U_Photon::Send_Myinfo() {}
void U_Photon::Send_Ranking(int, int) {}
void U_Photon::Send_GetUserinfo(std::int64_t) {}
void U_Photon::Send_Itemlist(const std::string&) {}
void U_Photon::Send_Inventory() {}
void U_Photon::Send_Equip(const std::string&, const std::string&) {}
void U_Photon::Send_Buy(std::int64_t, const std::string&) {}
void U_Photon::Send_Event_Video_AD() {}
void U_Photon::Send_Event_Video_AD_Reward(const std::string&) {}
void U_Photon::Send_Charge_Chip(int) {}
void U_Photon::Send_AccountMigrationCheck(const std::string&) {}
void U_Photon::Send_AccountMigration(const std::string&) {}
void U_Photon::Send_DeleteAccount() {}
void U_Photon::Send_UserPicture(const std::string&) {}
void U_Photon::Send_SingleGame(bool, GameType) {}
void U_Photon::CallbackLobbyEvent(std::uint8_t, const svc::Value&, int) {}
void U_Photon::Proc_USERINFO(const J_Userinfo&) {}
void U_Photon::Send_CCU() {}
eng::Task U_Photon::IE_ServerMaintenance() {
    co_return;
}
eng::Task U_Photon::IE_SignOutWatch() {
    co_return;
}
