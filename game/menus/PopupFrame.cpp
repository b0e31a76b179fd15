#include "game/menus/PopupFrame.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UIBoxCollider.h"

#include <algorithm>

PopupFrame PopupFrame::Make(eng::GameObject* parent, std::string name, const Def& def) {
    eng::World& world = parent->world();
    PopupFrame f;
    f.popup = world.CreateObject(std::move(name), parent);
    f.popup->AddComponent<eng::Panel>()->depth = def.depth;

    // The body comes first: the wait indicator hides its first child when it only blocks.
    f.pivot = world.CreateObject("Pivot", f.popup);
    // With a duration of 0 neither child gets a tween, and DS_Popup then finishes Show and Hide
    // within the call.
    if (def.duration > 0) {
        auto* scale = f.pivot->AddComponent<eng::TweenScale>();
        // Played forward the body grows from 80% to full size; closing plays the same tween in
        // reverse.
        scale->from = {0.8f, 0.8f, 1};
        scale->to = {1, 1, 1};
        scale->duration = def.duration;
        scale->method = eng::Tween::Method::EaseOut;
    }
    if (def.backdrop) {
        f.back = world.CreateObject("back", f.popup);
        auto* tex = f.back->AddComponent<eng::TextureWidget>();
        // Starts fully transparent; the fade below brings it to backdropAlpha. With a duration of
        // 0 there is no fade, and the backdrop only catches touches.
        tex->color = eng::Color(0, 0, 0, 0);
        tex->depth = -1;
        tex->texturePath = "ui/white";
        // The same 5000 by 5000 that DS_Popup::Awake gives the backdrop's picture.
        f.back->AddComponent<eng::UIBoxCollider>()->size = {5000, 5000, 0};
        if (def.duration > 0) {
            auto* fade = f.back->AddComponent<eng::TweenAlpha>();
            fade->from = 0;
            fade->to = def.backdropAlpha;
            fade->duration = def.duration;
        }
    }
    f.popup->SetActive(false); // authored inactive: the registry wakes it
    return f;
}

eng::GameObject* PopupFrame::Child(eng::GameObject* parent, std::string name, eng::Vector3 at) {
    eng::GameObject* g = parent->world().CreateObject(std::move(name), parent);
    g->transform()->SetLocalPosition(at);
    return g;
}

eng::Label* PopupFrame::AddLabel(eng::GameObject* parent, std::string name, std::string key, eng::Vector3 at,
                                 int fontSize) {
    auto* label = Child(parent, std::move(name), at)->AddComponent<eng::Label>();
    label->fontSize = fontSize;
    label->depth = 5;
    // An empty key is skipped, which leaves the label free for text set later.
    if (!key.empty()) label->SetKey(std::move(key));
    return label;
}

eng::GameObject* PopupFrame::AddButton(eng::GameObject* parent, std::string name, std::string key,
                                       eng::Vector3 at, eng::Vector2 size) {
    eng::GameObject* g = Child(parent, std::move(name), at);
    auto* tex = g->AddComponent<eng::TextureWidget>();
    tex->texturePath = "ui/button";
    tex->depth = 3;
    tex->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
    g->AddComponent<eng::UIBoxCollider>()->size = {size.x, size.y, 0};
    g->AddComponent<eng::Button>();
    FitCaption(AddLabel(g, "label", std::move(key)), size);
    return g;
}

void PopupFrame::FitCaption(eng::Label* caption, eng::Vector2 buttonSize) {
    caption->SetDimensions(std::max(1, static_cast<int>(buttonSize.x) - 16),
                           std::max(1, static_cast<int>(buttonSize.y) - 10));
    caption->overflow = eng::Overflow::Shrink;
    caption->maxLineCount = 2;
}
