/*
 * Derives one excess-width figure from the current screen and sets anchor offsets and object
 * scales from it, as absolute values, so repeated calls do not add up.
 */
#include "game/util/U_WideScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"

#include <algorithm>
#include <chrono>

float U_WideScreen::Wide() const {
    // Both sizes are cast first: integer division would turn 1920 / 1080 into 1.
    float aspect = static_cast<float>(eng::Screen::width()) / static_cast<float>(eng::Screen::height());
    // 2400 x 1080 gives 2.2222 / 1.7778 - 1 = 0.25.
    return std::max(0.0f, aspect / m_DefaultAspect - 1.0f);
}

void U_WideScreen::Apply() {
    auto started = std::chrono::steady_clock::now();
    float wide = Wide();

    // The anchor's relative offset is a fraction of its container; the bar's shift is given
    // in UI units, so it is divided by the container's height.
    for (auto& ref : m_Mainmenu_TopmenuAnchors)
        if (eng::Anchor* a = ref.Get()) {
            float height = a->ContainerSize().y;
            a->relativeOffset.y = height > 0 ? m_MaxY * wide / height : 0.0f;
        }

    // With wide 0.25 and m_Popup_ScaleY 0.07 this is 0.9825.
    float factor = 1.0f - wide * m_Popup_ScaleY;
    eng::World& world = GO()->world();
    for (eng::GameObject* g : world.FindGameObjectsWithTag("PivotCenter")) {
        g->transform()->SetLocalScale({1, factor, 1});
        // A label on the tagged object itself is skipped, or it would lose the factor just set.
        for (eng::Label* l : g->GetComponentsInChildren<eng::Label>(true))
            if (l->gameObject() != g) l->transform()->SetLocalScale({1, 1, 1});
    }
    for (eng::GameObject* g : world.FindGameObjectsWithTag("ScaledImage"))
        g->transform()->SetLocalScale({factor, 1, 1});

    m_DebugTime = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
}
