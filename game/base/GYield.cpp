#include "game/base/GYield.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <memory>

struct GYield::State {
    // The id of the world the tables were filled in; 0 stands for no current world.
    uint64_t world = 0;
    eng::WaitForEndOfFrame endOfFrame;
    eng::WaitForFixedUpdate physicsStep;
    // node-based maps: the cached waits keep their addresses as the maps grow
    std::unordered_map<float, std::unique_ptr<eng::WaitForSeconds>, FloatComparer, FloatComparer>
        timeInterval;
    std::unordered_map<float, std::unique_ptr<WaitForSecondsId>, FloatComparer, FloatComparer> timeIntervalId;
    // The task body run under each identifier: a serial number standing for it, 0 = none.
    std::unordered_map<std::string, uint64_t> ieDictionary;
    std::unordered_map<std::string, eng::TaskId> coDictionary;
    // Counting starts at 1 because 0 in ieDictionary means that no body is present.
    uint64_t nextBody = 1;
};

// Per thread, as the current world is: simulators on several threads keep their own waits.
GYield::State& GYield::Get() {
    static thread_local State state;
    eng::World* w = eng::World::CurrentOrNull();
    uint64_t id = w ? w->id() : 0;
    if (state.world != id) {
        state.timeInterval.clear();
        state.timeIntervalId.clear();
        state.ieDictionary.clear();
        state.coDictionary.clear();
        state.world = id;
    }
    return state;
}

GYield::WaitForSecondsId::WaitForSecondsId(float waitTime) {
    Set(std::nullopt, waitTime);
}
GYield::WaitForSecondsId::WaitForSecondsId(std::string id_, float waitTime) {
    Set(std::move(id_), waitTime);
}

void GYield::WaitForSecondsId::Set(std::optional<std::string> id_, float waitTime) {
    id = std::move(id_);
    // The deadline is absolute: set at real time 12 with a wait of 3, it ends at 15.
    time = eng::Time::realtimeSinceStartup() + waitTime;
}

bool GYield::WaitForSecondsId::keepWaiting() {
    // An identifier that was never started counts as stopped, so such a wait ends at its first
    // check.
    if (id && !HasTaskBody(*id)) return false;
    return eng::Time::realtimeSinceStartup() < time;
}

GYield::WaitAction::WaitAction(float waitTime_, std::function<bool()> onUpdate_)
    : waitTime(waitTime_), time(eng::Time::time()), onUpdate(std::move(onUpdate_)) {}

GYield::WaitAction::WaitAction(std::string id_, float waitTime_, std::function<bool()> onUpdate_)
    : waitTime(waitTime_), time(eng::Time::time()), id(std::move(id_)), onUpdate(std::move(onUpdate_)) {}

bool GYield::WaitAction::keepWaiting() {
    if (id && !HasTaskBody(*id)) return false;
    // The condition is tested before the limit, so a wait ended by its condition leaves timeOut
    // false. Created at game time 10 with a limit of 5, a wait whose condition still holds at 15
    // ends with timeOut true.
    if (!onUpdate || !onUpdate()) return false;
    timeOut = eng::Time::time() - time >= waitTime;
    return !timeOut;
}

eng::WaitForEndOfFrame& GYield::WaitForEndOfFrame() {
    return Get().endOfFrame;
}
eng::WaitForFixedUpdate& GYield::WaitForPhysicsStep() {
    return Get().physicsStep;
}

eng::WaitForSeconds& GYield::WaitForSeconds(float seconds) {
    auto& slot = Get().timeInterval[seconds];
    if (!slot) slot = std::make_unique<eng::WaitForSeconds>(seconds);
    return *slot;
}

GYield::WaitForSecondsId& GYield::WaitForSeconds(const std::string& id, float seconds) {
    auto& slot = Get().timeIntervalId[seconds];
    if (!slot) slot = std::make_unique<WaitForSecondsId>(seconds);
    // Shared per duration: the latest request sets the identifier and deadline for all.
    slot->Set(id, seconds);
    return *slot;
}

eng::Task GYield::WaitTouch() {
    for (;;) {
        // Yielding before the first look means a release in the calling frame does not end the
        // wait.
        co_await eng::NextFrame{};
        if (eng::Input::GetMouseButtonUp(0)) co_return;
        for (int i = 0; i < eng::Input::touchCount(); ++i)
            if (eng::Input::GetTouch(i).phase == eng::TouchPhase::Ended) co_return;
    }
}

bool GYield::HasTaskBody(const std::string& id) {
    auto& d = Get().ieDictionary;
    auto it = d.find(id);
    return it != d.end() && it->second != 0;
}

// The identifier is taken by value so that it lives in the coroutine's own frame; the guard
// captures it by reference and reads it for as long as the task runs.
eng::Task GYield::Start(std::string id, eng::Task ie) {
    Get().ieDictionary[id] = Get().nextBody++;
    // The guard is asked before every step of `ie`, the first included.
    co_await eng::RunWhile(std::move(ie), [&id] { return HasTaskBody(id); });
    Stop(id);
}

void GYield::Stop(const std::string& id) {
    // The entry is zeroed rather than erased; HasTaskBody treats both cases alike.
    Get().ieDictionary[id] = 0;
}

bool GYield::IsRunning(const std::string& id) {
    if (HasTaskBody(id)) return true;
    auto& c = Get().coDictionary;
    auto it = c.find(id);
    return it != c.end() && it->second.valid();
}

// Stop ends the stored task first. Continue returns an empty handle and discards the new task
// unstarted if the identifier is running in either registry. Multiple leaves the earlier task
// alone but overwrites its handle, so StopTask then reaches just the newest one.
eng::TaskId GYield::StartTask(eng::Behaviour* obj, const std::string& id, eng::Task ie, PrevTask prevTask) {
    auto& c = Get().coDictionary;
    if (prevTask == PrevTask::Stop) {
        if (auto it = c.find(id); it != c.end() && it->second.valid()) obj->StopCoroutine(it->second);
    } else if (prevTask == PrevTask::Continue) {
        if (IsRunning(id)) return {};
    }
    eng::TaskId handle = obj->StartCoroutine(std::move(ie));
    Get().coDictionary[id] = handle;
    return handle;
}

void GYield::StopTask(eng::Behaviour* obj, const std::string& id) {
    auto& c = Get().coDictionary;
    if (auto it = c.find(id); it != c.end() && it->second.valid()) {
        obj->StopCoroutine(it->second);
        it->second = {};
    }
}

// Forgets the handle without stopping the task, which StopTask can then no longer reach.
void GYield::RemoveTask(const std::string& id) {
    auto& c = Get().coDictionary;
    if (auto it = c.find(id); it != c.end()) it->second = {};
}
