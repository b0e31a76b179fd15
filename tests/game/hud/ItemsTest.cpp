// The equipped items on the table (their strengths into the physics record, their labels) and
// the texture loader.
#include "game/hud/U_ItemInfo.h"

#include "../../game/PracticeTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/hud/U_ResourceManager.h"
#include "game/table/BALL.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

class Items : public testing::Test {
protected:
    void SetUp() override {
        d = std::make_unique<PracticeDriver>(
            PracticeDriver::Options::For(GameType::PRACTICE_WORLD_LARGE_CUSHION3, 1));
        ASSERT_TRUE(d->Start()) << d->error();
        items = U_ItemInfo::S();
        ASSERT_NE(items, nullptr);
        ASSERT_FALSE(items->m_Cue.empty()) << "the catalogue of assets/items was read";
    }
    practice_test::QuietLog quiet;
    std::unique_ptr<PracticeDriver> d;
    U_ItemInfo* items = nullptr;
};

TEST_F(Items, TheDefaultItemsLeaveTheStrokeAsItWas) {
    BALL* ball = BALL::S();
    EXPECT_FLOAT_EQ(ball->m_IA_Power, 1);
    EXPECT_FLOAT_EQ(ball->m_IA_CutFollow, 1);
    EXPECT_FLOAT_EQ(ball->m_IA_Spin, 1);
    EXPECT_EQ(items->GetCue().EffectPercent(), 0);
}

TEST_F(Items, EquippedStrengthsGoIntoThePhysicsRecord) {
    struct Case {
        const char* cue;
        float power;
    } cases[] = {
        {"cue_oak", 0.1f * 7.5f + 0.3f}, {"CUE_MASTER", 0.1f * 9 + 0.3f}, {"NO_SUCH_CUE", 0.1f * 9 + 0.3f}};
    for (const Case& c : cases) {
        items->SelectCue(c.cue); // an unknown name leaves the selection
        items->Apply();
        EXPECT_NEAR(BALL::S()->m_IA_Power, c.power, 1e-5f) << c.cue;
    }
    items->SelectChalk("CHALK_MASTER");
    items->SelectBall("ball_tour");
    items->Apply();
    EXPECT_NEAR(BALL::S()->m_IA_CutFollow, 1.2f, 1e-5f);
    EXPECT_NEAR(BALL::S()->m_IA_Spin, 1.1f, 1e-5f);
}

TEST_F(Items, LabelsShowTheGainOverTheDefault) {
    World& world = d->world();
    auto* value = world.CreateObject("value")->AddComponent<Label>();
    auto* star = world.CreateObject("star")->AddComponent<Sprite>();
    struct Case {
        const char* name;
        const char* text;
        int stars;
    } cases[] = {
        {"CUE_BASIC", "+0", 1}, {"Cue_Oak", "+5", 2}, {"CUE_MAPLE", "+10", 3}, {"CHALK_MASTER", "+20", 5}};
    for (const Case& c : cases) {
        U_ItemInfo::INFO info = items->Get(c.name);
        EXPECT_FALSE(info.m_Type.empty()) << c.name << ": found ignoring case";
        info.Update(value, star);
        EXPECT_EQ(value->text(), c.text) << c.name;
        EXPECT_EQ(star->width(), c.stars * 27) << c.name;
    }
    U_ItemInfo::INFO unknown = items->Get("NOTHING");
    EXPECT_TRUE(unknown.m_Type.empty());
    unknown.Update(value, star);
    EXPECT_EQ(value->text(), "+0");
    EXPECT_EQ(star->width(), 0);
}

TEST_F(Items, AnUnreadCatalogueNeverWeakensTheStroke) {
    std::string error;
    EXPECT_FALSE(items->Load("items.csv", "Type,Idx\nBROKEN", error));
    EXPECT_FALSE(error.empty());
    BALL::S()->m_IA_Power = 1;
    items->Apply();
    EXPECT_FLOAT_EQ(BALL::S()->m_IA_Power, 1);
    EXPECT_TRUE(items->GetCue().m_Name.empty());
}

TEST_F(Items, MissingTexturesLeaveTheMaterialWithOneWarning) {
    U_ResourceManager* textures = U_ResourceManager::S();
    ASSERT_NE(textures, nullptr);
    auto* renderer = d->world().CreateObject("cue")->AddComponent<MeshRenderer>();
    std::shared_ptr<Material> before = renderer->material;
    LogCapture log;
    EXPECT_FALSE(textures->LoadTexture(renderer, "Textures/Cue/NO_SUCH_CUE"));
    EXPECT_FALSE(textures->LoadTexture(renderer, "Textures/Cue/NO_SUCH_CUE_2"));
    EXPECT_EQ(renderer->material, before);
    EXPECT_EQ(before->mainTexture, nullptr);
    int warnings = 0;
    for (const LogCapture::Entry& e : log.Entries())
        if (e.level == LogLevel::Warning && e.line.find("texture") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1) << "one warning for the table, however many are missing";

    EXPECT_EQ(U_ResourceManager::BallTexturePath(false, 30, "BALL_BASIC"), "Textures/Ball/BALL_BASIC_03");
    EXPECT_EQ(U_ResourceManager::BallTexturePath(false, 20, "BALL_BASIC"), "Textures/Ball/BALL_BASIC_03");
    EXPECT_EQ(U_ResourceManager::BallTexturePath(false, 10, "BALL_BASIC"), "Textures/Ball/BALL_BASIC_02");
    EXPECT_EQ(U_ResourceManager::BallTexturePath(false, 5, "BALL_BASIC"), "");
    EXPECT_EQ(U_ResourceManager::BallTexturePath(true, 7, ""), "Textures/Ball/BALL_8BALL_01_07");
}

} // namespace
