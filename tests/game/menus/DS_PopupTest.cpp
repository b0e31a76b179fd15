#include "MenuRig.h"

#include "engine/ui/Localization.h"
#include "engine/ui/Tweens.h"
#include "game/menus/PopupFrame.h"

#include <gtest/gtest.h>

using menutest::MenuRig;

namespace {
// A popup class of a test scene, for the cases without tweens.
class U_Popup_Plain : public DS_Popup<U_Popup_Plain> {};
class U_Popup_Unlisted : public DS_Popup<U_Popup_Unlisted> {};

enum class State { Hidden, Shown, Closing };
template <class P> State StateOf(P* p) {
    if (!p->IsShow()) return State::Hidden;
    return p->m_Show ? State::Shown : State::Closing;
}
const char* Name(State s) {
    return s == State::Hidden ? "hidden" : s == State::Shown ? "shown" : "closing";
}
} // namespace

TEST(DS_Popup, ShowHideAndTheThreeStates) {
    // The message box opens and closes in 0.2 s.
    struct Step {
        const char* action; // "show", "hide", "now" (HideImmediate), "wait"
        float seconds;
        State after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"show, hide, closed at the end",
         {{"show", 0, State::Shown},
          {"wait", 0.3f, State::Shown},
          {"hide", 0, State::Closing},
          {"wait", 0.15f, State::Closing},
          {"wait", 0.1f, State::Hidden}}},
        {"hide before the opening ends plays back from there",
         {{"show", 0, State::Shown},
          {"wait", 0.1f, State::Shown},
          {"hide", 0, State::Closing},
          {"wait", 0.085f, State::Closing},
          {"wait", 0.05f, State::Hidden}}},
        {"show while closing opens again",
         {{"show", 0, State::Shown},
          {"wait", 0.3f, State::Shown},
          {"hide", 0, State::Closing},
          {"wait", 0.1f, State::Closing},
          {"show", 0, State::Shown},
          {"wait", 0.5f, State::Shown}}},
        {"hide immediate from every state",
         {{"show", 0, State::Shown},
          {"now", 0, State::Hidden},
          {"show", 0, State::Shown},
          {"wait", 0.3f, State::Shown},
          {"hide", 0, State::Closing},
          {"now", 0, State::Hidden},
          {"wait", 0.5f, State::Hidden}}},
        {"hide on a hidden popup changes nothing",
         {{"hide", 0, State::Hidden}, {"wait", 0.5f, State::Hidden}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRig m;
        U_Popup_Message* box = U_Popup_Message::S();
        ASSERT_TRUE(box);
        for (const Step& s : c.steps) {
            std::string a = s.action;
            if (a == "show")
                box->Show();
            else if (a == "hide")
                box->Hide();
            else if (a == "now")
                box->HideImmediate();
            else
                m.Run(s.seconds);
            EXPECT_EQ(Name(StateOf(box)), std::string(Name(s.after))) << a << " " << s.seconds;
        }
    }
}

TEST(DS_Popup, ShowOnAShownPopupChangesNothing) {
    MenuRig m;
    U_Popup_Message* box = U_Popup_Message::S();
    box->Show("NOTICE", "SERVERFULL");
    int closed = 0;
    box->Closed = [&] { ++closed; };
    m.Run(0.1f);
    float halfway = box->m_Tweener->factor();
    box->Show();
    box->Show("NOTICE", "DISCONNECTED");
    EXPECT_FLOAT_EQ(box->m_Tweener->factor(), halfway) << "no second animation";
    EXPECT_EQ(box->m_Text->text(), eng::Localization::Get("SERVERFULL")) << "the second message is dropped";
    ASSERT_TRUE(box->Closed) << "the callback survives";
    box->Hide();
    EXPECT_EQ(closed, 1);
}

TEST(DS_Popup, WithoutTweensItOpensAndClosesInTheSameCall) {
    MenuRig m;
    U_Popup_Plain* plain = nullptr;
    m.world.Build([&] {
        PopupFrame f = PopupFrame::Make(m.root, "Popup_Plain", {.duration = 0});
        plain = f.popup->AddComponent<U_Popup_Plain>();
    });
    // Not listed, never active: not found; it is found once its object has been active.
    EXPECT_EQ(U_Popup_Plain::S(), nullptr);
    plain->gameObject()->SetActive(true); // its creation handler registers and hides it
    ASSERT_EQ(U_Popup_Plain::S(), plain);
    EXPECT_FALSE(plain->IsShow());
    EXPECT_FALSE(plain->m_Tweener);
    plain->Show();
    EXPECT_EQ(StateOf(plain), State::Shown);
    plain->Hide();
    EXPECT_EQ(StateOf(plain), State::Hidden);
    plain->Toggle();
    EXPECT_EQ(StateOf(plain), State::Shown);
    plain->Toggle();
    EXPECT_EQ(StateOf(plain), State::Hidden);
    // The backdrop covers any screen.
    EXPECT_EQ(plain->gameObject()->Find("back")->GetComponent<eng::TextureWidget>()->width(), 5000);
}

TEST(DS_Popup, ShowResetsTheInputThatOpenedIt) {
    MenuRig m;
    bool seenAfter = true;
    // Opens the box on the back key during the per-frame step; a later step of the same frame
    // must not see the key any more.
    eng::GameObject* g = m.world.CreateObject("opener");
    struct Opener : eng::Behaviour {
        bool* seen;
        void Update() override {
            if (eng::Input::GetKeyDown(eng::KeyCode::Escape)) U_Popup_Message::S()->Show();
        }
        void LateUpdate() override { *seen = eng::Input::GetKeyDown(eng::KeyCode::Escape); }
    };
    g->AddComponentWith<Opener>([&](Opener& o) { o.seen = &seenAfter; });
    m.headless.PressKey(eng::KeyCode::Escape);
    m.Frame();
    EXPECT_TRUE(U_Popup_Message::S()->m_Show);
    EXPECT_FALSE(seenAfter);
}

TEST(DS_ObjectManager, FindsInactivePopupsAndRestoresAuthoredStates) {
    MenuRig m;
    DS_ObjectManager* registry = m.notices.registry;
    ASSERT_EQ(DS_ObjectManager::S(), registry);
    EXPECT_EQ(registry->m_ActiveList, std::vector<bool>(registry->m_List.size(), false));
    // Every listed popup registered itself and went back to inactive.
    EXPECT_EQ(U_Popup_Wait::S(), m.notices.wait);
    EXPECT_EQ(U_Popup_AreYouSure::S(), m.notices.areYouSure);
    EXPECT_EQ(U_Popup_Exit::S(), m.notices.exit);
    for (auto& ref : registry->m_List)
        EXPECT_FALSE(ref->gameObject()->activeSelf()) << ref->gameObject()->name();
    EXPECT_EQ(U_Popup_Unlisted::S(), nullptr);
    EXPECT_EQ(registry->GetItem(typeid(U_Popup_Unlisted)), nullptr);

    // A second registry is inert; destroying it touches nothing.
    DS_ObjectManager* second = nullptr;
    m.world.Build([&] {
        second = m.world.CreateObject("second")->AddComponent<DS_ObjectManager>();
        second->m_List = {m.notices.message};
    });
    EXPECT_TRUE(second->m_WillDestroy);
    m.world.Destroy(second->gameObject());
    m.Frame();
    EXPECT_EQ(DS_ObjectManager::S(), registry);

    // Going, the registry gives back the authored states (shown ones become inactive again).
    m.notices.message->Show();
    m.world.Destroy(registry->gameObject());
    m.Frame();
    EXPECT_FALSE(m.notices.message->gameObject()->activeSelf());
}

TEST(DS_Popup, EachSceneHasItsOwnPopups) {
    uitest::UiRig ui;
    std::vector<U_Popup_Message*> made;
    ui.world.RegisterScene("main", [&](eng::World& w) {
        eng::GameObject* root = w.CreateObject("UI");
        w.CreateObject("Localization")->AddComponent<DS_Localization>();
        made.push_back(Notices::Build(root).message);
    });
    ASSERT_TRUE(ui.world.LoadScene("main"));
    ASSERT_EQ(U_Popup_Message::S(), made.back());
    eng::Ref<U_Popup_Message> first = made.back();
    ASSERT_TRUE(ui.world.LoadScene("main"));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(first.WasDestroyed());
    EXPECT_EQ(U_Popup_Message::S(), made.back()) << "the new scene's box replaces the destroyed one";
}
