// The connection manager as the match side's wire, and the per-World choice of wire.

#include "game/netplay/PhotonWire.h"

#include "engine/core/World.h"
#include "game/online/GPhotonManager.h"

#include <cstdint>
#include <map>
#include <utility>

namespace {

// Every call asks for the World's connection manager afresh: it lives on a holder kept
// across scene loads and may be missing (the shot simulator, a table opened on its own).
class ManagerWire final : public PhotonWire {
public:
    bool IsLogined() const override {
        GPhotonManager* m = GPhotonManager::S();
        return m && m->m_Logined;
    }
    bool InMasterServer() const override {
        GPhotonManager* m = GPhotonManager::S();
        return m && m->InMasterServer();
    }
    bool InGameServer() const override {
        GPhotonManager* m = GPhotonManager::S();
        return m && m->InGameServer();
    }
    bool LobbyJoinFailed() const override {
        GPhotonManager* m = GPhotonManager::S();
        return m && m->m_OnJoinedLobby == GPhotonManager::STATE::FAILED;
    }
    const svc::RoomInfo* Room() const override {
        GPhotonManager* m = GPhotonManager::S();
        return m && m->m_InRoom ? m->Client().CurrentRoom() : nullptr;
    }
    int LocalActorNumber() const override {
        GPhotonManager* m = GPhotonManager::S();
        return m && m->m_InRoom ? m->Client().LocalActorNumber() : 0;
    }
    double ServerTime() const override {
        GPhotonManager* m = GPhotonManager::S();
        if (!m || !m->IsConnected()) return 0;
        return static_cast<double>(static_cast<std::uint32_t>(m->Client().ServerTimestamp())) / 1000.0;
    }
    void SetHeartbeat(bool On) override {
        if (GPhotonManager* m = GPhotonManager::S()) m->m_Hearbeat = On;
    }
    bool SendOperation(const svc::Dict& Param, std::uint8_t OpCode) override {
        GPhotonManager* m = GPhotonManager::S();
        return m && m->SendOperation(Param, OpCode);
    }
    void SendRaiseEvent(std::uint8_t EvtCode, const svc::Value& Content, svc::proto::Receivers Group,
                        bool Reliable) override {
        if (GPhotonManager* m = GPhotonManager::S()) m->SendRaiseEvent(EvtCode, Content, Group, Reliable);
    }
    bool JoinRandomRoom(const svc::Table& Expected, int MaxPlayers, svc::proto::MatchMode Mode,
                        const std::string& Lobby, svc::proto::LobbyType Type) override {
        GPhotonManager* m = GPhotonManager::S();
        return m && m->m_Logined && m->Client().OpJoinRandomRoom(Expected, MaxPlayers, Mode, Lobby, Type);
    }
    bool CreateRoom(const svc::RoomOptions& Options, const std::string& Lobby,
                    svc::proto::LobbyType Type) override {
        GPhotonManager* m = GPhotonManager::S();
        // The service names the room.
        return m && m->m_Logined && m->Client().OpCreateRoom({}, Options, Lobby, Type);
    }
    void CloseRoom() override {
        GPhotonManager* m = GPhotonManager::S();
        if (!m || !m->m_InRoom) return;
        m->Client().SetRoomOpen(false);
        m->Client().SetRoomVisible(false);
    }
    void Disconnect(std::function<void()> OnDisconnected) override {
        if (GPhotonManager* m = GPhotonManager::S())
            m->Disconnect(false, false, true, std::move(OnDisconnected));
        else if (OnDisconnected)
            OnDisconnected(); // never connected: the disconnect is done
    }
};

// Per World and per thread, as the game's seams are.
std::map<std::uint64_t, PhotonWire*>& Installed() {
    static thread_local std::map<std::uint64_t, PhotonWire*> installed;
    return installed;
}

std::uint64_t CurrentWorld() {
    eng::World* w = eng::World::CurrentOrNull();
    return w ? w->id() : 0;
}

} // namespace

PhotonWire& PhotonWire::Get() {
    static thread_local ManagerWire manager;
    auto it = Installed().find(CurrentWorld());
    return it != Installed().end() && it->second ? *it->second : manager;
}

void PhotonWire::Install(PhotonWire* Wire) {
    if (Wire)
        Installed()[CurrentWorld()] = Wire;
    else
        Installed().erase(CurrentWorld());
}
