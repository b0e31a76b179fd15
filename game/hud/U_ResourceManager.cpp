#include "game/hud/U_ResourceManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Assets.h"
#include "game/hud/U_HUD_Aiming.h"
#include "game/hud/U_ItemInfo.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"

#include <cstdio>

std::shared_ptr<eng::Texture> U_ResourceManager::Load(const std::string& Path) {
    for (const char* ext : {".png", ".jpg", ".ktx"}) {
        std::string file = Path + ext;
        if (eng::Assets::IsSafeRelativePath(file) && eng::Assets::Exists(file)) {
            auto t = std::make_shared<eng::Texture>();
            t->name = file;
            return t;
        }
    }
    // One warning for the table (a build without its pictures would repeat it for every ball);
    // each further missing path once on the info log.
    if (m_Warned.insert(Path).second) {
        if (m_Warned.size() == 1)
            eng::Log::Warning("texture not found: " + Path + " (materials left as they are)");
        else
            eng::Log::Info("texture not found: " + Path);
    }
    return nullptr;
}

bool U_ResourceManager::LoadTexture(eng::MeshRenderer* Renderer, const std::string& Path) {
    if (!Renderer) return false;
    std::shared_ptr<eng::Texture> texture = Load(Path);
    if (!texture) return false;
    std::shared_ptr<eng::Material> material = Renderer->material;
    if (!material || material->name.find("Clone") == std::string::npos) {
        material = material ? std::make_shared<eng::Material>(*material) : std::make_shared<eng::Material>();
        material->name += " Clone";
        m_Materials.push_back(material);
    }
    material->mainTexture = texture;
    Renderer->material = material;
    return true;
}

std::string U_ResourceManager::BallTexturePath(bool Ball8, int Number, const std::string& BallSet) {
    char buf[8];
    if (Ball8) {
        std::snprintf(buf, sizeof buf, "%02d", Number);
        return std::string("Textures/Ball/BALL_8BALL_01_") + buf;
    }
    const char* suffix = Number == 0                    ? "_01"
                         : Number == 10                 ? "_02"
                         : Number == 20 || Number == 30 ? "_03"
                                                        : nullptr;
    return suffix ? "Textures/Ball/" + BallSet + suffix : std::string();
}

void U_ResourceManager::LoadCueTexture() {
    U_ItemInfo* items = U_ItemInfo::S();
    if (!items || items->m_Cue.empty()) return;
    LoadTexture(m_Cue.Get(), "Textures/Cue/" + items->GetCue().m_Name);
}

void U_ResourceManager::LoadBallTexture(U_Ball& Ball) {
    bool ball8 = T_BallPosition::IsBall8();
    U_ItemInfo* items = U_ItemInfo::S();
    std::string stem =
        ball8 ? "BALL_8BALL_01" : (items && !items->m_Ball.empty() ? items->GetBall().m_Name : "");
    if (U_HUD_Aiming* aiming = U_HUD_Aiming::S()) aiming->LoadBallTexture(stem);
    std::string path = BallTexturePath(ball8, Ball.m_BallNumber, stem);
    if (path.empty()) return;
    eng::GameObject* face = Ball.gameObject()->Find("Ball");
    eng::GameObject* holder = face ? face : Ball.gameObject();
    if (auto* renderer = holder->GetComponent<eng::MeshRenderer>()) LoadTexture(renderer, path);
}

void U_ResourceManager::LoadCueDummyTexture(const std::string& Id, J_MatchStart& Players) {
    m_PlayerCues.clear();
    for (J_MatchStart::INFO& player : Players.m_Info) {
        std::shared_ptr<eng::Texture> t = Load("Textures/Cue/" + player.Cue);
        player.m_CueTexture = t;
        if (t) m_PlayerCues[player.ID] = t;
    }
    UpdateCueDummy(Id);
}

void U_ResourceManager::UpdateCueDummy(const std::string& Id) {
    auto it = m_PlayerCues.find(Id);
    if (it == m_PlayerCues.end() || !m_CueDummy) return;
    std::shared_ptr<eng::Material> material = m_CueDummy->material;
    if (!material || material->name.find("Clone") == std::string::npos) {
        material = material ? std::make_shared<eng::Material>(*material) : std::make_shared<eng::Material>();
        material->name += " Clone";
        m_Materials.push_back(material);
        m_CueDummy->material = material;
    }
    material->mainTexture = it->second;
}

void U_ResourceManager::Start() {
    if (!m_Cue && Existing<U_Cue>() && U_Cue::S()->m_CueTr)
        m_Cue = U_Cue::S()->m_CueTr->gameObject()->GetComponent<eng::MeshRenderer>();
    LoadCueTexture();
    StartCoroutine(IE_Balls());
}

// The balls come with the table map, a frame or two after the loader starts.
eng::Task U_ResourceManager::IE_Balls() {
    while (!Existing<T_BallPosition>())
        co_await eng::NextFrame{};
    for (U_Ball* ball : T_BallPosition::S()->m_Balls)
        if (ball) LoadBallTexture(*ball);
}

void U_ResourceManager::OnDestroy() {
    for (auto& m : m_Materials)
        if (m) m->mainTexture.reset();
    m_Materials.clear();
    L_SingletonNULL<U_ResourceManager>::OnDestroy();
}
