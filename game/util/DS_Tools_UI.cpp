// The UI half of DS_Tools: projection through the UI camera, the game-zone test, sprite
// sizing and the UI root's scale.

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRoot.h"
#include "game/util/DS_Tools.h"

#include <cmath>

namespace {

// Looks the root up from the UI camera's parents on first need and stores it in m_UIRoot for later
// calls. Null when neither object is set or no UIRoot is found, which the callers must handle.
eng::UIRoot* FindRoot(DS_Tools& tools) {
    if (!tools.m_UIRoot && tools.m_UICamera) {
        if (eng::UIRoot* r = tools.m_UICamera->GetComponentInParent<eng::UIRoot>())
            tools.m_UIRoot = r->gameObject();
    }
    return tools.m_UIRoot ? tools.m_UIRoot->GetComponent<eng::UIRoot>() : nullptr;
}

void SetBased(eng::Sprite* Obj, float Value, eng::Widget::AspectRatioSource source) {
    if (!Obj) return;
    // Read before MakePixelPerfect, which resizes the sprite to its own dimensions and would lose
    // the current width that a Value of 0 or less asks to keep.
    int width = Value <= 0 ? Obj->width() : static_cast<int>(std::lround(Value));
    Obj->MakePixelPerfect();
    Obj->SetKeepAspectRatio(source);
    Obj->SetWidth(width);
}

} // namespace

eng::Vector3 DS_Tools::GetUIWorldToScreenPoint(eng::Vector3 Pos) {
    DS_Tools* tools = S();
    eng::Camera* cam = tools && tools->m_UICamera ? tools->m_UICamera->GetComponent<eng::Camera>() : nullptr;
    // Without an instance, a camera object or a Camera on it, the caller gets a default vector and
    // the log a warning.
    if (!cam) {
        eng::Log::Warning("DS_Tools: no UI camera to project with");
        return {};
    }
    return cam->WorldToScreenPoint(Pos);
}

bool DS_Tools::IsGameZone() {
    DS_Tools* tools = S();
    eng::GameObject* zone = tools ? tools->m_GameZone.Get() : nullptr;
    // The null test matters: with no zone set and nothing hovered, two null pointers would compare
    // equal. An object lying over the zone makes this false.
    return zone && eng::UIEventSystem::hoveredObject() == zone;
}

void DS_Tools::SetBasedOnWidth(eng::Sprite* Obj, float Value) {
    SetBased(Obj, Value, eng::Widget::AspectRatioSource::BasedOnWidth);
}
void DS_Tools::SetBasedOnHeight(eng::Sprite* Obj, float Value) {
    SetBased(Obj, Value, eng::Widget::AspectRatioSource::BasedOnHeight);
}

float DS_Tools::ScreenRate() {
    eng::UIRoot* root = FindRoot(*this);
    if (!root) return 1.0f;
    // A manual height of 720 on a screen 1440 pixels high gives 0.5, so a drag of 100 pixels is 50
    // UI units.
    if (root->FitsHeight())
        return static_cast<float>(root->manualHeight) / static_cast<float>(eng::Screen::height());
    return static_cast<float>(root->manualWidth) / static_cast<float>(eng::Screen::width());
}

float DS_Tools::ScreenWidthHeight() {
    eng::UIRoot* root = FindRoot(*this);
    // Without a root the height in pixels is returned, in keeping with the rate of 1 from
    // ScreenRate.
    if (!root) return static_cast<float>(eng::Screen::height());
    return static_cast<float>(root->FitsHeight() ? root->manualHeight : root->manualWidth);
}
