#pragma once
// The frame every popup is built on in a scene builder: an inactive object with a panel of
// its own (popups draw over the menu by panel depth), the body "Pivot" that scales up as it
// opens, and the full-screen backdrop "back" that darkens what lies behind and catches its
// touches. The popup's class is added to `popup` afterwards, and the popup listed in the
// scene's registry, which wakes it at the scene's start. Build inside World::Build, so the
// creation handlers run once everything is in place.

#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"

#include <string>

struct PopupFrame {
    eng::GameObject* popup = nullptr;
    eng::GameObject* pivot = nullptr;
    eng::GameObject* back = nullptr; // none when built without a backdrop

    struct Def {
        int depth = 10;        // panel depth
        float duration = 0.2f; // opening and closing, seconds; 0: no tweens at all
        bool backdrop = true;  // banners leave the screen behind them usable
        float backdropAlpha = 0.6f;
    };

    static PopupFrame Make(eng::GameObject* parent, std::string name, const Def& def);

    // Helpers for the content: a child object at a local position, a label on one, a button
    // (with a box collider of `size`) on one.
    static eng::GameObject* Child(eng::GameObject* parent, std::string name, eng::Vector3 at = {});
    static eng::Label* AddLabel(eng::GameObject* parent, std::string name, std::string key,
                                eng::Vector3 at = {}, int fontSize = 28);
    static eng::GameObject* AddButton(eng::GameObject* parent, std::string name, std::string key,
                                      eng::Vector3 at, eng::Vector2 size);
    // A button's caption keeps inside the button: sized to it less a margin, wrapped onto two
    // lines and shrunk where a language's text is longer than the button.
    static void FitCaption(eng::Label* caption, eng::Vector2 buttonSize);
};
