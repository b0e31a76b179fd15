/*
 * Drives the pop-up notices and the toast in a headless scene and checks what they show, when they
 * close and which callbacks they run. Each test builds a MenuRig first, fetches its notice through
 * S(), then moves time on with Run or Frame, with taps or key presses in between where needed.
 * Callbacks and hooks are lambdas that count calls in locals of the test. For pop-ups, m_Show is
 * read right after a close has begun, while IsShow() is mostly read after a further half second,
 * when the closing has played out.
 */
#include "MenuRig.h"

#include "engine/ui/Localization.h"
#include "game/menus/NoticeHooks.h"
#include "game/util/DS_Application.h"

#include <gtest/gtest.h>

using menutest::MenuRig;

TEST(U_Popup_Wait, ASecondShowRestartsTheTimeout) {
    MenuRig m;
    U_Popup_Wait* wait = U_Popup_Wait::S();
    wait->Show(10);
    m.Run(6);
    EXPECT_TRUE(wait->m_Show);
    // Moves the deadline from 10 s to 6 + 10 = 16 s after the first call. A timer left over from
    // the first call would close the wait 4 s into the next run.
    wait->Show(10);
    m.Run(9.5f);
    EXPECT_TRUE(wait->m_Show) << "15.5 s after the first call, 9.5 s after the second";
    // 16.1 s in all, just past the new deadline, so the closing has begun but need not be over.
    m.Run(0.6f);
    EXPECT_FALSE(wait->m_Show);
    m.Run(0.5f);
    EXPECT_FALSE(wait->IsShow());
}

TEST(U_Popup_Wait, TheTimeoutIsRealTime) {
    MenuRig m;
    // With a scale of 0 the scaled clock stands still, so the 5 s can run out only if the wait
    // counts unscaled time.
    eng::Time::SetTimeScale(0); // the game paused under the wait
    U_Popup_Wait::S()->Show(5);
    m.Run(5.1f);
    EXPECT_FALSE(U_Popup_Wait::S()->m_Show);
}

TEST(U_Popup_Wait, ShowsTheLocalizedWaitText) {
    struct Case {
        const char* language;
        bool withMessage;
    };
    // A plain Show() must give the same text as naming the WAIT key, so the two forms are mixed
    // over the languages.
    for (Case c : {Case{"English", false}, Case{"Korean", true}, Case{"Japanese", false}}) {
        SCOPED_TRACE(c.language);
        MenuRig m;
        m.localization->Select(c.language);
        U_Popup_Wait* wait = U_Popup_Wait::S();
        if (c.withMessage)
            wait->Show(5, "WAIT", "");
        else
            wait->Show();
        EXPECT_EQ(wait->m_TextMsg->text(), eng::Localization::Get("WAIT"));
        // If the lookup handed back the key itself, the check above would pass with nothing
        // translated; this one rules that out.
        EXPECT_NE(wait->m_TextMsg->text(), "WAIT");
        wait->Hide();
        m.Run(0.5f);
        // The third argument is added after the localized text and is not part of the key that is
        // looked up.
        wait->Show(5, "WAIT", " (2)");
        EXPECT_EQ(wait->m_TextMsg->text(), eng::Localization::Get("WAIT") + " (2)");
    }
}

TEST(U_Popup_Wait, AWaitWithoutShowBlocksUnseenAndEndsByItself) {
    MenuRig m;
    U_Popup_Wait* wait = U_Popup_Wait::S();
    wait->SetWait(2);
    // Relies on the body, which holds what the player sees, being the first child of the pop-up's
    // object.
    eng::GameObject* body = wait->gameObject()->children().front();
    EXPECT_TRUE(wait->IsShow());
    EXPECT_FALSE(body->activeSelf()) << "nothing seen";
    // Touches on the menu behind it land on the backdrop.
    EXPECT_EQ(m.events->Raycast(m.PixelOfUi({0, 0}))->name(), "back");
    // Just past the 2 s. The end of the wait must also switch the body back on, or the next Show
    // would block the menu with nothing to see.
    m.Run(2.1f);
    EXPECT_FALSE(wait->IsShow());
    EXPECT_TRUE(body->activeSelf()) << "ready to be seen next time";
    wait->Show();
    EXPECT_TRUE(body->activeSelf());
}

TEST(U_Popup_Message, TheCallbackRunsOnceAndTheNextBoxStartsWithout) {
    MenuRig m;
    U_Popup_Message* box = U_Popup_Message::S();
    box->Show("NOTICE", "SERVERFULL");
    EXPECT_EQ(box->m_Title->text(), eng::Localization::Get("NOTICE"));
    EXPECT_EQ(box->m_Text->text(), eng::Localization::Get("SERVERFULL"));
    // No width was passed, so this is the default; the collider has to follow the background's
    // width.
    EXPECT_EQ(box->m_Bg->width(), 760);
    EXPECT_FLOAT_EQ(box->m_Collider->size.x, 760);
    int closed = 0;
    // Set after Show, because Show clears Closed, as the second box below proves. A callback set
    // before it would be lost.
    box->Closed = [&] { ++closed; };
    // Lets the opening play, so that the button's pixel is taken from a box at rest.
    m.Run(0.3f);
    // The close button (bound to Hide), tapped twice while the box closes.
    eng::Vector2 close = m.PixelOf(box->gameObject()->Find("Pivot/bg/btn_close"));
    m.Tap(close);
    m.Tap(close);
    m.Run(0.5f);
    // The second tap reaches a box that is already closing and must not report again.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(box->IsShow());

    box->Show("NOTICE", "Room 12 : full", " (3)"); // not a key: shown as it is
    EXPECT_EQ(box->m_Text->text(), "Room 12 : full (3)");
    EXPECT_FALSE(box->Closed);
    box->SetWidth(900);
    EXPECT_EQ(box->m_Bg->width(), 900);
    EXPECT_FLOAT_EQ(box->m_Collider->size.y, 420) << "the height stays";
    // No callback is set for this box, so the count stays at 1 from the first one.
    box->Hide();
    EXPECT_EQ(closed, 1);
}

TEST(U_Popup_Message, ACallbackMayShowTheNextMessage) {
    MenuRig m;
    U_Popup_Message* box = U_Popup_Message::S();
    box->Show("NOTICE", "DISCONNECTED");
    // Runs inside Hide, with the box on its way out. HideImmediate ends that closing at once, so
    // the next Show starts from a closed box.
    box->Closed = [box] {
        box->HideImmediate();
        box->Show("NOTICE", "MATCHFAILED");
    };
    box->Hide();
    // No frame has passed since Hide, so the callback ran within that call, and Hide must not undo
    // the state the new Show has set.
    EXPECT_TRUE(box->m_Show);
    EXPECT_EQ(box->m_Text->text(), eng::Localization::Get("MATCHFAILED"));
}

TEST(U_Popup_AreYouSure, OkCancelAndPlainHide) {
    struct Case {
        const char* button; // "btn_ok", "btn_cancel", or "" for a plain Hide
        bool reported;
    };
    // Only the cancel button answers false. A plain Hide counts as a yes, the same as the ok
    // button, so code that closes the box itself must expect true.
    for (Case c : {Case{"btn_ok", true}, Case{"btn_cancel", false}, Case{"", true}}) {
        SCOPED_TRACE(c.button);
        MenuRig m;
        U_Popup_AreYouSure* ask = U_Popup_AreYouSure::S();
        ask->Show("EXIT_CONFIRM", 760);
        EXPECT_EQ(ask->m_Msg->text(), eng::Localization::Get("EXIT_CONFIRM"));
        std::vector<bool> answers;
        ask->Closed = [&](bool ok) { answers.push_back(ok); };
        m.Run(0.3f);
        if (*c.button)
            m.Tap(m.PixelOf(ask->gameObject()->Find(std::string("Pivot/bg/") + c.button)));
        else
            ask->Hide();
        m.Run(0.5f);
        // Comparing with a one-element list catches a missing or repeated answer as well as a
        // wrong one.
        EXPECT_EQ(answers, std::vector<bool>{c.reported});
        EXPECT_FALSE(ask->IsShow());
    }
}

TEST(U_Toast, StaysHalfASecondAfterComingInAndDropsASecondToast) {
    MenuRig m;
    U_Toast* toast = U_Toast::S();
    ASSERT_TRUE(toast);
    eng::GameObject* line = toast->m_Tweener->gameObject();
    EXPECT_FALSE(line->activeSelf());
    EXPECT_FALSE(U_Toast::IsShow());
    toast->Show("YOUR_TURN");
    // The first toast is still on, so this one is dropped and the text stays.
    toast->Show("FOUL");
    EXPECT_EQ(toast->m_Msg->text(), eng::Localization::Get("YOUR_TURN"));
    EXPECT_TRUE(U_Toast::IsShow());
    m.Run(0.25f + 0.45f); // in, and most of the hold
    EXPECT_TRUE(U_Toast::IsShow());
    // 0.25 s to come in plus 0.5 s of hold ends at 0.75 s; this step goes from 0.70 to 0.80 s.
    // IsShow() turns false as the toast starts to leave, while its line stays active until it is
    // gone.
    m.Run(0.1f);
    EXPECT_FALSE(U_Toast::IsShow()) << "going out";
    EXPECT_TRUE(line->activeSelf());
    m.Run(0.3f);
    EXPECT_FALSE(line->activeSelf());

    toast->Show("");
    EXPECT_FALSE(U_Toast::IsShow()) << "an empty toast is no toast";
    // With false the text is shown as given, without a lookup.
    toast->Show("REMATCH", false);
    EXPECT_EQ(toast->m_Msg->text(), "REMATCH");
}

TEST(U_Toast, TellsItsTargetWhenGone) {
    MenuRig m;
    eng::GameObject* target = m.world.CreateObject("next");
    int called = 0;
    auto* receiver = target->AddComponent<eng::Widget>();
    receiver->OnMessage("ToastDone", [&](const eng::MessageArg&) { ++called; });
    // Starts switched off, so that finding it active at the end proves the toast woke it.
    target->SetActive(false);
    U_Toast* toast = U_Toast::S();
    toast->Show("YOU_WIN");
    toast->Show("ignored", target, "ToastDone"); // dropped, but its target takes over
    EXPECT_EQ(toast->m_Msg->text(), eng::Localization::Get("YOU_WIN"));
    m.Run(2);
    EXPECT_TRUE(target->activeSelf()) << "woken";
    EXPECT_EQ(called, 1);
    // A new toast forgets the old target.
    toast->Show("YOU_LOSE");
    m.Run(2);
    EXPECT_EQ(called, 1);
}

TEST(U_Popup_Reconnecting, CountsAttemptsClosesWhenBackAndTheBackKeyLogsOut) {
    MenuRig m;
    int attempts = 3, logouts = 0;
    bool loggedIn = false;
    NoticeHooks& hooks = NoticeHooks::Get();
    // The lambdas read the locals by reference, so changing attempts or loggedIn later is seen by
    // the notice at its next call.
    hooks.reconnectCount = [&] { return attempts; };
    hooks.isLoggedIn = [&] { return loggedIn; };
    hooks.userLogout = [&] { ++logouts; };

    U_Popup_Reconnecting* r = U_Popup_Reconnecting::S();
    r->Show();
    EXPECT_EQ(r->m_TextMsg->text(), eng::Localization::Get("RECONNECTING") + "(3)");
    attempts = 4;
    // One frame is enough: the open notice asks for the count again and rewrites its text.
    m.Frame();
    EXPECT_EQ(r->m_TextMsg->text(), eng::Localization::Get("RECONNECTING") + "(4)");

    // The back key gives up; the rules after it do not see the key, in that frame, while it
    // is held, or its release.
    bool seenLater = false;
    struct Probe : eng::Behaviour {
        bool* seen;
        void LateUpdate() override {
            using eng::Input;
            *seen = *seen || Input::GetKeyDown(eng::KeyCode::Escape) || Input::GetKey(eng::KeyCode::Escape) ||
                    Input::GetKeyUp(eng::KeyCode::Escape);
        }
    };
    m.world.CreateObject("probe")->AddComponentWith<Probe>([&](Probe& p) { p.seen = &seenLater; });
    m.headless.PressKey(eng::KeyCode::Escape);
    m.Frame();
    EXPECT_EQ(logouts, 1);
    // The key is still down here; logging out must follow the press, not the holding.
    m.Frame();
    m.headless.ReleaseKey(eng::KeyCode::Escape);
    m.Frame();
    EXPECT_FALSE(seenLater);
    EXPECT_EQ(logouts, 1);

    // Being signed in again closes the notice without any call from outside.
    loggedIn = true;
    m.Run(0.5f);
    EXPECT_FALSE(r->IsShow());
    r->Exit();
    EXPECT_EQ(logouts, 1) << "no logout while signed in";
}

TEST(U_Popup_ServerMaintenance, TimeLeftWrapsAtADayAndThePastShowsZero) {
    MenuRig m;
    U_Popup_ServerMaintenance* banner = U_Popup_ServerMaintenance::S();
    RecordDate now = *RecordDate::Parse("2024-05-01 10:00:00");
    struct Case {
        double hoursAhead;
        const char* shown;
    };
    // Whole days are dropped: 25 h shows one hour, 48.5 h half an hour. 23.999722 h is 86398.9992
    // s yet shows 23:59:59, which is 86399 s, so the fraction is rounded, not cut. Zero or less
    // gives a bare "0", not 00:00:00.
    for (Case c : {Case{25, "01:00:00"}, Case{1.5, "01:30:00"}, Case{23.999722, "23:59:59"},
                   Case{48.5, "00:30:00"}, Case{1.0 / 3600, "00:00:01"}, Case{0, "0"}, Case{-2, "0"}}) {
        SCOPED_TRACE(c.hoursAhead);
        banner->m_StartDate = now.AddHours(c.hoursAhead);
        banner->ShowRemainingTime(now);
        EXPECT_EQ(banner->m_RemainingTime->text(), c.shown);
    }
    banner->m_StartDate.reset();
    banner->ShowRemainingTime(now);
    EXPECT_EQ(banner->m_RemainingTime->text(), "0") << "a start that does not read";
}

TEST(U_Popup_ServerMaintenance, HidesAfterEightSecondsAndClearsTheAnnouncement) {
    MenuRig m;
    int cleared = 0;
    NoticeHooks::Get().clearMaintenanceStart = [&] { ++cleared; };
    U_Popup_ServerMaintenance* banner = U_Popup_ServerMaintenance::S();
    J_ServerMaintenance record;
    RecordDate start = RecordDate::NowUtc().AddHours(2);
    record.StartDate = start.ToString();
    record.EndDate = start.AddHours(1.5).ToString();
    banner->Show(record);
    EXPECT_TRUE(banner->m_Show);
    // The record holds UTC and the banner shows local time. From "2024-05-01 10:00:00", substr(11,
    // 5) takes "10:00".
    std::string local = start.AddHours(RecordDate::LocalUtcOffsetHours()).ToString().substr(11, 5);
    std::string localEnd = start.AddHours(1.5 + RecordDate::LocalUtcOffsetHours()).ToString().substr(11, 5);
    EXPECT_EQ(banner->m_StartEnd->text(), local + " ~ " + localEnd);
    std::string left = banner->m_RemainingTime->text();
    // The clock may pass a second between NowUtc() and Show, so both readings are right.
    EXPECT_TRUE(left == "02:00:00" || left == "01:59:59") << left;
    EXPECT_EQ(banner->m_Tweener->transform()->localPosition(), (eng::Vector3{0, 150, 0}))
        << "outside the game scene";
    m.Run(7.9f);
    EXPECT_TRUE(banner->IsShow());
    m.Run(0.2f);
    EXPECT_FALSE(banner->IsShow());
    EXPECT_EQ(cleared, 1);
    // The hook must run once for the closing, not again in later frames.
    m.Run(10);
    EXPECT_EQ(cleared, 1);
}

TEST(U_Popup_NewVersion, ClosingOpensTheStoreAndIOSGoesStraightThere) {
    for (bool ios : {false, true}) {
        SCOPED_TRACE(ios ? "iOS" : "Android");
        MenuRig m;
        int store = 0;
        NoticeHooks::Get().openStorePage = [&] { ++store; };
        // Set after its creation handler, which clears the force flags in a release build.
        m.world.CreateObject("Application")->AddComponent<DS_Application>()->m_ForceIOS = ios;
        U_Popup_NewVersion* notice = U_Popup_NewVersion::S();
        notice->Show();
        // On iOS Show opens the store at once and no notice appears; elsewhere the store waits for
        // the closing.
        EXPECT_EQ(notice->IsShow(), !ios);
        EXPECT_EQ(store, ios ? 1 : 0);
        if (!ios) {
            m.Run(0.3f);
            m.Tap(m.PixelOf(notice->gameObject()->Find("Pivot/bg/btn_ok")));
            EXPECT_EQ(store, 1);
            notice->Hide();
            EXPECT_EQ(store, 1) << "closing twice opens it once";
        }
    }
}

TEST(U_Popup_Exit, TheBackKeyHidesItAndItsButtonQuits) {
    MenuRig m;
    U_Popup_Exit* exitPopup = U_Popup_Exit::S();
    // The game state's late step opens it on the back key; the same key press must not
    // close it again in that frame.
    struct Opener : eng::Behaviour {
        void LateUpdate() override {
            // Opens only when the notice is not up, so a second press is left to the notice.
            if (eng::Input::GetKeyDown(eng::KeyCode::Escape) && !U_Popup_Exit::S()->m_Show)
                U_Popup_Exit::S()->Show();
        }
    };
    m.world.CreateObject("state")->AddComponent<Opener>();
    m.headless.PressKey(eng::KeyCode::Escape);
    m.Frame();
    m.headless.ReleaseKey(eng::KeyCode::Escape);
    m.Frame();
    EXPECT_TRUE(exitPopup->m_Show);
    // If the notice closes before Opener's late step, m_Show is already false there. The notice
    // must then use up the key as well, or Opener would open it again in the same frame.
    m.headless.PressKey(eng::KeyCode::Escape);
    m.Frame();
    m.headless.ReleaseKey(eng::KeyCode::Escape);
    EXPECT_FALSE(exitPopup->m_Show);
    m.Run(0.5f);
    EXPECT_FALSE(m.world.quitRequested());

    exitPopup->Show();
    m.Run(0.3f);
    m.Tap(m.PixelOf(exitPopup->gameObject()->Find("Pivot/bg/btn_exit")));
    EXPECT_TRUE(m.world.quitRequested());
}
