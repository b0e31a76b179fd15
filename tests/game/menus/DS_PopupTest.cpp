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

// The press that opens a popup is not seen by anything after the opening: not later in that
// frame, not while it is held or moved, not its release (on a phone it would reach the table
// under the popup). The next press is seen as usual. A touch comes with the pointer button, as
// the platform reports them.
TEST(DS_Popup, ShowHidesThePressThatOpenedItAndNothingAfter) {
    enum Act { Press, Move, Release, None }; // fed before a frame; a held key's Move is its auto-repeat
    struct Frame {
        Act act;
        // What the steps after the opener see: "d" down, "h" held, "u" up, for each of the
        // back key, the pointer button and the touch that is in use.
        const char* seen;
    };
    struct Case {
        const char* name;
        bool touch;     // a finger (with its pointer button), else the back key
        bool onRelease; // opened by the release (a button's click), not the press
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"back key, opened on its press",
         false,
         false,
         {{Press, ""}, {None, ""}, {Move, ""}, {Release, ""}, {Press, "dh"}, {Release, "u"}}},
        {"touch, opened on its press",
         true,
         false,
         {{Press, ""}, {Move, ""}, {Release, ""}, {Press, "dh dh"}, {Release, "u u"}}},
        {"touch, opened on its release",
         true,
         true,
         {{Press, "dh dh"}, {Release, ""}, {None, ""}, {Press, "dh dh"}, {Release, "u u"}}},
    };
    // Opens the message box once, in the per-frame step.
    struct Opener : eng::Behaviour {
        bool onRelease = false, armed = true;
        void Update() override {
            using eng::Input;
            eng::TouchPhase phase =
                Input::touchCount() > 0 ? Input::GetTouch(0).phase : eng::TouchPhase::Canceled;
            bool press = Input::GetKeyDown(eng::KeyCode::Escape) || phase == eng::TouchPhase::Began;
            bool release = Input::GetKeyUp(eng::KeyCode::Escape) || phase == eng::TouchPhase::Ended;
            if (armed && (onRelease ? release : press)) {
                armed = false;
                U_Popup_Message::S()->Show();
            }
        }
    };
    struct Probe : eng::Behaviour {
        std::string seen;
        void LateUpdate() override {
            using eng::Input;
            auto letters = [](bool d, bool h, bool u) {
                return std::string(d ? "d" : "") + (h ? "h" : "") + (u ? "u" : "");
            };
            std::string touches;
            for (int i = 0; i < Input::touchCount(); ++i) {
                eng::TouchPhase p = Input::GetTouch(i).phase;
                touches += letters(p == eng::TouchPhase::Began, p != eng::TouchPhase::Ended,
                                   p == eng::TouchPhase::Ended);
            }
            seen.clear();
            for (const std::string& part :
                 {letters(Input::GetKeyDown(eng::KeyCode::Escape), Input::GetKey(eng::KeyCode::Escape),
                          Input::GetKeyUp(eng::KeyCode::Escape)),
                  letters(Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)),
                  touches})
                if (!part.empty()) seen += (seen.empty() ? "" : " ") + part;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRig m;
        auto* opener = m.world.CreateObject("opener")->AddComponentWith<Opener>(
            [&](Opener& o) { o.onRelease = c.onRelease; });
        auto* probe = m.world.CreateObject("probe")->AddComponent<Probe>();
        const eng::Vector2 at{40, 40}, moved{60, 40};
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Act act = c.frames[i].act;
            if (!c.touch && (act == Press || act == Move)) m.headless.PressKey(eng::KeyCode::Escape);
            if (!c.touch && act == Release) m.headless.ReleaseKey(eng::KeyCode::Escape);
            if (c.touch && act == Press) {
                m.headless.PointerDown(at);
                m.headless.TouchBegin(0, at);
            }
            if (c.touch && act == Move) {
                m.headless.PointerMove(moved);
                m.headless.TouchMove(0, moved);
            }
            if (c.touch && act == Release) {
                m.headless.PointerUp(moved);
                m.headless.TouchEnd(0, moved);
            }
            m.Frame();
            EXPECT_EQ(probe->seen, c.frames[i].seen) << "frame " << i;
        }
        EXPECT_FALSE(opener->armed);
        EXPECT_TRUE(U_Popup_Message::S()->m_Show);
    }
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
