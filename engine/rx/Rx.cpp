/*
 * Turns World frame hooks into streams: subscribing adds a hook that pushes values to the
 * observer, and disposing removes it. AddTo hands a subscription to a hidden component whose
 * destruction disposes it.
 */
#include "engine/rx/Rx.h"

#include "engine/core/World.h"

namespace eng::rx {

namespace {
// Ties a subscription to an object's life: disposes it from the object's destruction.
struct SubscriptionOwner : Behaviour {
    std::vector<Subscription> subscriptions;
    void OnDestroy() override {
        for (const Subscription& s : subscriptions)
            s.Dispose();
    }
};
} // namespace

const Subscription& Subscription::AddTo(Behaviour* owner) const {
    if (!owner) return *this;
    GameObject* g = owner->gameObject();
    // One keeper per object collects its subscriptions. The stored copy shares its state with the
    // caller's, so disposing either ends both.
    auto* keeper = g->GetComponent<SubscriptionOwner>();
    if (!keeper) keeper = g->AddComponent<SubscriptionOwner>();
    keeper->subscriptions.push_back(*this);
    return *this;
}

Observable<int64_t> EveryUpdate() {
    return Observable<int64_t>([](Observable<int64_t>::Observer next, std::function<void()>) {
        World* world = &World::Current();
        uint64_t worldId = world->id();
        int hook = world->AddFrameHook([next] { next(Time::frameCount()); });
        return std::function<void()>([world, worldId, hook] {
            // The world may be gone by now, so the pointer is compared before it is used. The id
            // then tells apart a new world created at the same address.
            if (World* w = World::CurrentOrNull(); w == world && w->id() == worldId) w->RemoveFrameHook(hook);
        });
    });
}

Observable<int64_t> Interval(float seconds) {
    return Observable<int64_t>([seconds](Observable<int64_t>::Observer next, std::function<void()>) {
        World* world = &World::Current();
        uint64_t worldId = world->id();
        auto due = std::make_shared<double>(world->time().frameTime + seconds);
        auto count = std::make_shared<int64_t>(0);
        int hook = world->AddFrameHook([world, next, due, count, seconds] {
            if (world->time().frameTime < *due) return;
            *due += seconds > 0 ? seconds : 1e-4;
            next((*count)++);
        });
        return std::function<void()>([world, worldId, hook] {
            if (World* w = World::CurrentOrNull(); w == world && w->id() == worldId) w->RemoveFrameHook(hook);
        });
    });
}

} // namespace eng::rx
