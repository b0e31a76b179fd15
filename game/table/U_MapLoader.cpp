#include "game/table/U_MapLoader.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/online/U_Photon.h"
#include "game/table/BALL.h"
#include "game/table/U_MapSettings.h"
#include "game/util/U_SceneList.h"

using namespace eng;

void U_MapLoader::Awake() {
    World& world = gameObject()->world();
    U_Photon* photon = U_Photon::S();
    if (photon && photon->m_GameType.GetGameType() == GameType::NONE) {
        // A table opened with no match chosen is a practice game: its single-game set-up first
        // (the win point among it), as a practice chosen in the menus gets.
        photon->m_GameType.SetSingle();
        photon->m_GameType.SetGameType(m_Type);
    }
    const GameType type = photon ? photon->m_GameType.GetGameType() : m_Type;
    U_MapSettings::INFO info;
    if (U_MapSettings* settings = U_MapSettings::S()) info = settings->Get(type);
    // The ambient colour and the top-view scales go to the renderer and the top-view camera.
    std::string scene = GameTypeName(type);
    if (!U_SceneList::S()->HasScene(scene)) {
        Log::Info("Failed : " + scene);
        scene = GameTypeName(GameType::RANKING_WORLD_LARGE_CUSHION3);
    }
    GameObject* record = world.CreateObject("BALL");
    record->AddComponentWith<BALL>([&](BALL& b) { b.SetValues(info.m_Ball); });
    world.LoadSceneAdditive(scene);
    world.Destroy(this);
}
