// The item catalogue: the shipped files parse, the default items leave the stroke as it is,
// lookups ignore letter case, every item has its texts, and broken lines are refused with
// their line number.

#include "game/rules/ItemCatalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace rules;

namespace {

std::string ReadAsset(const std::string& path) {
    const char* dir = std::getenv("BILLIARDS_ASSETS");
    std::ifstream in(std::string(dir ? dir : "assets") + "/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* kHeader = "Type,Idx,Name,Value,Star,Gold,Chalk,Default\n";
const char* kDefaults = "CUE,1,C0,7,1,0,0,1\nCHALK,2,K0,10,1,0,0,1\nBALL,3,B0,10,1,0,0,1\n";

TEST(ItemCatalog, TheShippedCatalogueParsesWithNeutralDefaultsAndTexts) {
    std::string error;
    auto catalog = ItemCatalog::Parse("items.csv", ReadAsset("items/items.csv"), error);
    ASSERT_TRUE(catalog) << error;
    std::string texts = ReadAsset("localization/items.csv");
    for (ItemType t : {ItemType::Cue, ItemType::Chalk, ItemType::Ball}) {
        const ItemInfo& d = catalog->Default(t);
        EXPECT_FLOAT_EQ(ItemFactor(t, d.value), 1.0f) << d.name;
        EXPECT_FALSE(d.OnSale()) << "the default items are given, not sold";
        EXPECT_GT(catalog->OfType(t).size(), 1u);
    }
    for (const auto& item : catalog->Items()) {
        EXPECT_NE(texts.find("\n" + item.name + ","), std::string::npos) << item.name << " has no texts";
        if (!item.isDefault) {
            EXPECT_TRUE(item.OnSale()) << item.name;
            EXPECT_GT(ItemEffectPercent(item.type, item.value), 0)
                << item.name << " is no better than the default";
        }
    }
    auto tiers = ParseChargeTiers("charge.csv", ReadAsset("items/charge.csv"), error);
    ASSERT_TRUE(tiers) << error;
    EXPECT_EQ(tiers->size(), 5u);
}

TEST(ItemCatalog, ValuesLookupsAndPercent) {
    std::string error;
    auto c =
        ItemCatalog::Parse("t", std::string(kHeader) + kDefaults + "CUE,9,Cue_Fast,8.5,4,0,60,0\n", error);
    ASSERT_TRUE(c) << error;
    const ItemInfo* fast = c->FindName("CUE_FAST");
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast, c->FindIdx(9));
    EXPECT_FALSE(c->FindName("CUE_FAS"));
    EXPECT_FLOAT_EQ(ItemFactor(ItemType::Cue, 8.5f), 1.15f);
    EXPECT_EQ(ItemEffectPercent(ItemType::Cue, 8.5f), 15);
    EXPECT_EQ(ItemEffectPercent(ItemType::Chalk, 11.25f), 13) << "12.5 % shows as 13";
    EXPECT_EQ(ItemEffectPercent(ItemType::Ball, 10), 0);
}

TEST(ItemCatalog, BrokenFilesAreRefusedWithTheLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string head = std::string("# comment\n") + kHeader + kDefaults;
    const Case cases[] = {
        {"Type,Idx,Name\n", "t:1: the header"},
        {head + "HAT,7,H,1,1,1,0,0\n", "t:6: unknown item type"},
        {head + "CUE,1,X,1,1,1,0,0\n", "t:6: the id"},
        {head + "CUE,7,c0,1,1,1,0,0\n", "t:6: the name"},
        {head + "CUE,7,X,-1,1,1,0,0\n", "t:6: the value"},
        {head + "CUE,7,X,1,6,1,0,0\n", "t:6: the star"},
        {head + "CUE,7,X,1,1,-5,0,0\n", "t:6: prices"},
        {head + "CUE,7,X,1,1\n", "t:6: 8 fields"},
        {head + "CUE,7,X,8,1,1,0,1\n", "exactly one default CUE"},
        {std::string(kHeader) + "CUE,1,C0,7,1,0,0,1\n", "exactly one default CHALK"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ItemCatalog::Parse("t", c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(ParseChargeTiers("c", "Tier,Chips,Chalk\n0,100,1\n2,100,1\n", error));
    EXPECT_NE(error.find("c:3: expected tier 1"), std::string::npos) << error;
    EXPECT_FALSE(ParseChargeTiers("c", "Tier,Chips,Chalk\n0,100,1\n", error));
    EXPECT_NE(error.find("five tiers"), std::string::npos) << error;
}

} // namespace
