#include "game/netplay/NetplayScenes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/netplay/U_LogoScene.h"

namespace {

void Bind(eng::GameObject& screen, const char* name, U_LogoScene* logo, void (U_LogoScene::*handler)()) {
    eng::GameObject* button = screen.Find(name);
    eng::Button* b = button ? button->GetComponent<eng::Button>() : nullptr;
    if (b) b->onClick.Add([logo, handler] { (logo->*handler)(); }, logo, name);
}

} // namespace

void NetplayScenes::BuildLogoScreen(eng::GameObject& Screen) {
    U_LogoScene* logo = Screen.AddComponentWith<U_LogoScene>([&Screen](U_LogoScene& l) {
        if (eng::GameObject* caption = Screen.Find("btn_glogin/label"))
            l.m_LoginLabel = caption->GetComponent<eng::Label>();
    });
    Bind(Screen, "btn_glogin", logo, &U_LogoScene::Clicked_GLogin);
    Bind(Screen, "btn_guest", logo, &U_LogoScene::Clicked_Guest);
    Bind(Screen, "btn_OfflineMode", logo, &U_LogoScene::Clicked_OfflineMode);
}

void NetplayScenes::Install() {
    static NetplayScenes hooks;
    SceneHooks::Install(&hooks);
}
