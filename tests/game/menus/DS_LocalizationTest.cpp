/*
 * Checks that the chooser, DS_Localization, and the engine's text store agree on the current
 * language. The chooser holds the list of languages and an index into it; selecting applies the
 * language at once, while an index set from outside takes effect in the next frame, and labels
 * then show the new text. Most tests use a MenuRig, and the last one loads the game's scenes one
 * after another in a world of its own.
 */
#include "../PracticeTestSupport.h" // the stored settings in a throw-away folder
#include "MenuRig.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Localization.h"
#include "game/scenes/GameScenes.h"

#include <gtest/gtest.h>

using menutest::MenuRig;

TEST(DS_Localization, LoadsTheGamesThreeLanguages) {
    MenuRig m;
    EXPECT_EQ(m.localization->m_Languages, (std::vector<std::string>{"English", "Korean", "Japanese"}));
    EXPECT_EQ(m.localization->m_oLangLength, 3);
    EXPECT_EQ(m.localization->GetCurrent(), "English");
    EXPECT_EQ(eng::Localization::Get("NOTICE"), "Notice");
}

TEST(DS_Localization, SelectNextAndGetCurrent) {
    struct Step {
        const char* action; // "select:<name>" or "next"
        const char* current;
    };
    // The steps share one rig, so each starts from the language the step before left. Next wraps
    // from Japanese to English, and an unknown or empty name falls back to English; the last step
    // shows that the index went back too, as next then gives Korean.
    const Step steps[] = {
        {"select:english", "English"},
        {"select:KOREAN", "Korean"},
        {"next", "Japanese"},
        {"next", "English"},
        {"select:Japanese", "Japanese"},
        {"select:Klingon", "English"},
        {"select:", "English"},
        {"next", "Korean"},
    };
    MenuRig m;
    for (const Step& s : steps) {
        // "select:" has 7 characters, so substr(7) leaves the name. For a bare "select:" it gives
        // an empty string, since a position equal to the size is allowed.
        std::string a = s.action;
        SCOPED_TRACE(a);
        if (a == "next")
            m.localization->Next();
        else
            m.localization->Select(a.substr(7));
        EXPECT_EQ(m.localization->GetCurrent(), s.current);
        EXPECT_EQ(eng::Localization::language(), s.current) << "applied at once";
    }
}

TEST(DS_Localization, LabelsFollowAndTheWantedLanguageIsAppliedEachFrame) {
    MenuRig m;
    U_Popup_Wait::S()->Show();
    eng::Label* label = U_Popup_Wait::S()->m_TextMsg;
    // Only the index changes here; the language and the label follow when the frame runs.
    m.localization->m_CurLanguage = 1; // as the options popup sets it
    m.Frame();
    EXPECT_EQ(eng::Localization::language(), "Korean");
    EXPECT_EQ(label->text(), "잠시만 기다려 주세요...");
    // The last of the three languages has index 2, so 7 ends up as Japanese.
    m.localization->m_CurLanguage = 7;
    m.Frame();
    EXPECT_EQ(m.localization->m_CurLanguage, 2) << "clamped";
    EXPECT_EQ(label->text(), "しばらくお待ちください…");
}

TEST(DS_Localization, AMissingOrBrokenDocumentIsReportedOnceAndLeavesTheKeysShowing) {
    MenuRig m;
    eng::LogCapture log;
    m.localization->m_Data = {"localization/missing.csv"};
    m.localization->m_UpdateData = true;
    // Drops the texts the rig has already loaded; otherwise NOTICE would still be found and the
    // failed load would not show.
    eng::Localization::Clear();
    // Half a second covers many frames, so a retry in each of them would log more than once.
    m.Run(0.5f);
    EXPECT_EQ(log.Count("missing.csv"), 1) << "not read again every frame";
    EXPECT_TRUE(m.localization->m_Languages.empty());
    EXPECT_EQ(m.localization->GetCurrent(), "");
    EXPECT_EQ(eng::Localization::Get("NOTICE"), "NOTICE");
    // A failed load is not final: with a good path and the flag set again, one frame brings the
    // languages back.
    m.localization->m_Data = {"localization/texts.csv"};
    m.localization->m_UpdateData = true;
    m.Frame();
    EXPECT_EQ(m.localization->m_Languages.size(), 3u);
}

TEST(DS_Localization, ASecondChooserStaysInert) {
    MenuRig m;
    DS_Localization* second = nullptr;
    m.world.Build([&] { second = m.world.CreateObject("again")->AddComponent<DS_Localization>(); });
    EXPECT_TRUE(second->m_WillDestroy);
    EXPECT_EQ(DS_Localization::S(), m.localization);
}

// Every scene brings its own chooser; the language stored under "LANG" (chosen by the game
// state at the first start) must hold in each scene the player goes through, not only in the
// first, or the options popup would store the first language back for good.
TEST(DS_Localization, TheStoredLanguageHoldsInEverySceneLoaded) {
    practice_test::QuietLog quiet;
    eng::Settings& settings = eng::Settings::User();
    // Stored before the world exists, so the chooser of the very first scene already finds it.
    settings.SetString("LANG", "Japanese");
    eng::World world;
    eng::Headless headless(world);
    RegisterGameScenes(world);
    for (const char* scene : {"logo", "main", "GAME_BASE"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(world.LoadScene(scene));
        // The language has to survive a few frames and not just the load, since the chooser
        // applies its own index each frame.
        headless.Frames(3, 1.0f / 60);
        ASSERT_TRUE(DS_Localization::S());
        EXPECT_EQ(DS_Localization::S()->GetCurrent(), "Japanese");
        U_Popup_Wait* wait = U_Popup_Wait::S();
        ASSERT_TRUE(wait);
        wait->Show();
        headless.Frame(1.0f / 60);
        EXPECT_EQ(wait->m_TextMsg->text(), "しばらくお待ちください…");
        wait->HideImmediate();
    }
    // None of the three scenes may have written another language over the stored one.
    EXPECT_EQ(settings.GetString("LANG"), "Japanese");
}
