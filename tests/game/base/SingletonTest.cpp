#include "game/base/Singletons.h"

#include "engine/platform/Headless.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {
struct Creating : L_Singleton<Creating> {};
struct Tolerant : L_SingletonNULL<Tolerant> {};
struct Plain : GSingleton<Plain> {};
struct PlainCreate : GSingletonCreate<PlainCreate> {};

// The duplicate pattern of the persistent holders.
struct Persistent : L_SingletonNULL<Persistent> {
    int* cleanups = nullptr;
    void Awake() override {
        if (IsDuplicate()) {
            m_WillDestroy = true;
            return;
        }
        L_SingletonNULL<Persistent>::Awake();
    }
    void OnDestroy() override {
        if (m_WillDestroy) return;
        if (cleanups) ++*cleanups;
        L_SingletonNULL<Persistent>::OnDestroy();
    }
};
} // namespace

TEST(Singletons, LookupTable) {
    World world;
    // L_Singleton: creates exactly one object named after the type, then returns it.
    Creating* c = Creating::S();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject()->name(), "Creating");
    EXPECT_EQ(Creating::S(), c);
    EXPECT_EQ(world.objectCount(), 1);

    // L_SingletonNULL: none and nothing created; an active object is found and registered.
    EXPECT_EQ(Tolerant::S(), nullptr);
    EXPECT_EQ(world.objectCount(), 1);
    GameObject* tg = world.CreateObject("t");
    tg->SetActive(false);
    Tolerant* t = tg->AddComponent<Tolerant>();
    EXPECT_EQ(Tolerant::S(), nullptr) << "an inactive object is not found";
    tg->SetActive(true);
    EXPECT_EQ(Tolerant::S(), t);

    // GSingleton: no lookup; only the creation handler registers.
    GameObject* pg = world.CreateObject("p");
    pg->SetActive(false);
    Plain* p = pg->AddComponent<Plain>();
    EXPECT_EQ(Plain::S(), nullptr) << "exists in the scene, but its creation handler has not run";
    pg->SetActive(true);
    EXPECT_EQ(Plain::S(), p);

    // GSingletonCreate: finds, else creates.
    PlainCreate* pc = PlainCreate::S();
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->gameObject()->name(), "PlainCreate");

    // A destroyed instance counts as not registered: L_Singleton makes a new one.
    world.DestroyImmediate(c->gameObject());
    Creating* c2 = Creating::S();
    ASSERT_NE(c2, nullptr);
    EXPECT_NE(Ref<Creating>(c2).Get(), nullptr);

    // After quit: the G bases answer none, the L bases keep their stored value.
    world.Quit();
    EXPECT_EQ(Plain::S(), nullptr);
    EXPECT_EQ(PlainCreate::S(), nullptr);
    EXPECT_EQ(Tolerant::S(), t);
    EXPECT_EQ(Creating::S(), c2);
}

TEST(Singletons, EveryWorldStartsWithoutInstances) {
    {
        World first;
        Creating::S();
        first.Quit();
        EXPECT_TRUE(Creating::applicationIsQuitting());
    }
    World second;
    EXPECT_FALSE(Creating::applicationIsQuitting());
    EXPECT_FALSE(Creating::HasInstance());
}

TEST(Singletons, ADuplicateStaysInertAndItsDestructionFreesNothing) {
    World world;
    int cleanups = 0;
    auto* first = world.CreateObject("holder")->AddComponentWith<Persistent>(
        [&](Persistent& p) { p.cleanups = &cleanups; });
    auto* dup = world.CreateObject("holder")->AddComponentWith<Persistent>(
        [&](Persistent& p) { p.cleanups = &cleanups; });
    EXPECT_FALSE(first->m_WillDestroy);
    EXPECT_TRUE(dup->m_WillDestroy);
    EXPECT_EQ(Persistent::S(), first);
    world.DestroyImmediate(dup->gameObject());
    EXPECT_EQ(Persistent::S(), first);
    EXPECT_EQ(cleanups, 0);
    world.DestroyImmediate(first->gameObject());
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(Persistent::S(), nullptr);

    // Found by a lookup before its own creation handler ran (inside a scene build): the
    // object registered by that lookup is the instance, not a duplicate of itself.
    Persistent* early = nullptr;
    world.Build([&] {
        early = world.CreateObject("holder")->AddComponent<Persistent>();
        EXPECT_EQ(Persistent::S(), early);
    });
    EXPECT_FALSE(early->m_WillDestroy);
    EXPECT_EQ(Persistent::S(), early);
}
