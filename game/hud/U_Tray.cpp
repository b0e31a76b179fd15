/*
 * Keeps m_Balls and the picture objects in step: an entry is added together with its object, and
 * removing an entry destroys that object first. CreateBall and Remove change one ball, while
 * UpdateBalls fits the tray to a whole list, reusing the objects already there.
 */
#include "game/hud/U_Tray.h"
#include "game/state/Existing.h"

#include "engine/core/World.h"
#include "engine/ui/TextureWidget.h"
#include "game/table/T_BallPosition.h"

#include <cstdio>
#include <string>

void U_Tray::Start() {
    StartCoroutine(IE_KeepOnEightBall());
}

// The table map comes into the scene a frame or two after the HUD: the tray decides once the
// rack is there.
eng::Task U_Tray::IE_KeepOnEightBall() {
    while (!Existing<T_BallPosition>())
        co_await eng::NextFrame{};
    if (!T_BallPosition::IsBall8()) eng::World::Current().Destroy(gameObject());
}

// The number is padded to two digits, so ball 3 becomes "Ball_03" both as object name and as
// picture.
void U_Tray::ShowNumber(eng::GameObject* ball, int Number) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", Number);
    ball->SetName(std::string("Ball_") + name);
    // The ball pictures are those of the thickness display: "Textures/Ball_HUD/<set>_NN".
    if (auto* tex = ball->GetComponent<eng::TextureWidget>())
        tex->texturePath = std::string("Textures/Ball_HUD/Ball_") + name;
}

// Takes only size and depth from the template; without a template widget the object gets no
// picture and ShowNumber just names it.
eng::GameObject* U_Tray::MakeBall(int Number) {
    eng::World& world = gameObject()->world();
    eng::GameObject* ball = world.CreateObject("Ball", gameObject());
    if (m_Template)
        if (auto* src = m_Template->GetComponent<eng::TextureWidget>()) {
            auto* tex = ball->AddComponent<eng::TextureWidget>();
            tex->SetDimensions(src->width(), src->height());
            tex->depth = src->depth;
        }
    ball->transform()->SetLocalPosition({-0.5f, 30, 0});
    ball->transform()->SetLocalScale({1, 1, 1});
    ball->transform()->SetLocalRotation({});
    ShowNumber(ball, Number);
    return ball;
}

void U_Tray::CreateBall(int Number) {
    for (const INFO& info : m_Balls)
        if (info.m_Number == Number) return;
    m_Balls.push_back({Number, MakeBall(Number)});
}

// With 3 and 7 shown, the list 3, 9, 12 turns the second object into 9 and adds one for 12. A
// surplus is cut from the end first. The cue ball's 16 can overwrite an existing place but adds
// none.
void U_Tray::UpdateBalls(const std::vector<int>& Numbers) {
    if (Numbers.empty()) {
        Clear();
        return;
    }
    while (m_Balls.size() > Numbers.size()) {
        if (m_Balls.back().m_Texture) gameObject()->world().Destroy(m_Balls.back().m_Texture.Get());
        m_Balls.pop_back();
    }
    for (size_t i = 0; i < Numbers.size(); ++i) {
        if (i < m_Balls.size()) {
            m_Balls[i].m_Number = Numbers[i];
            if (m_Balls[i].m_Texture) ShowNumber(m_Balls[i].m_Texture.Get(), Numbers[i]);
        } else if (Numbers[i] != 16) {
            m_Balls.push_back({Numbers[i], MakeBall(Numbers[i])});
        }
    }
}

void U_Tray::Remove(int Number) {
    for (size_t i = 0; i < m_Balls.size(); ++i)
        if (m_Balls[i].m_Number == Number) {
            if (m_Balls[i].m_Texture) gameObject()->world().Destroy(m_Balls[i].m_Texture.Get());
            m_Balls.erase(m_Balls.begin() + static_cast<std::ptrdiff_t>(i));
            // Leaves right after the erase, which has shifted the later balls down one index.
            return;
        }
}

void U_Tray::Clear() {
    for (const INFO& info : m_Balls)
        if (info.m_Texture) gameObject()->world().Destroy(info.m_Texture.Get());
    m_Balls.clear();
}

std::vector<int> U_Tray::Numbers() const {
    std::vector<int> out;
    for (const INFO& info : m_Balls)
        out.push_back(info.m_Number);
    return out;
}
