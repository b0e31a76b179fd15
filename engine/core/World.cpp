#include "engine/core/World.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace eng {
namespace {
// One per thread, so worlds running on different threads do not see each other as current.
thread_local World* t_Current = nullptr;
// Shared by all threads, hence atomic. Counting starts at 1, which leaves 0 free to mean no world.
std::atomic<uint64_t> g_NextWorldId{1};
} // namespace

World::World() : m_Id(g_NextWorldId++) {
    // Worlds nest like a stack: the destructor puts this pointer back, so the earlier world has to
    // outlive the later one.
    m_Previous = t_Current;
    t_Current = this;
    m_Objects.reserve(256);
    m_Behaviours.reserve(256);
}

World::~World() {
    // Tear down like a scene unload: every behaviour gets OnDisable and OnDestroy, so the
    // singletons of this world let go of their instances.
    for (GameObject* root : RootObjects())
        DestroyNow(root);
    // Done after the teardown, so OnDestroy handlers can still reach this world through Current().
    // If another world has been made current meanwhile, it stays current.
    if (t_Current == this) t_Current = m_Previous;
}

World& World::Current() {
    assert(t_Current && "no World exists on this thread");
    return *t_Current;
}

World* World::CurrentOrNull() {
    return t_Current;
}

void World::MakeCurrent() {
    t_Current = this;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* g = owned.get();
    // During an additive load of "B" while "A" is active, the builder's objects are tagged "B",
    // which is how UnloadScene("B") finds them. A Build outside a scene load has no building
    // scene, so its objects join the active one.
    g->m_Scene = m_BuildDepth > 0 && !m_BuildingScene.empty() ? m_BuildingScene : m_ActiveScene;
    m_Objects.push_back(std::move(owned));
    if (parent) Reparent(g, parent);
    return g;
}

// The child goes to the end of the new parent's list, even when the parent is unchanged. A null
// parent makes it a root.
void World::Reparent(GameObject* child, GameObject* parent) {
    if (GameObject* old = child->m_Parent) std::erase(old->m_Children, child);
    child->m_Parent = parent;
    if (parent) {
        parent->m_Children.push_back(child);
        // Loads and unloads test this flag on roots alone. Below a parent, survival depends on the
        // root above.
        child->m_KeepAlive = false;
    }
    child->RefreshActive(parent ? parent->m_ActiveInHierarchy : true);
}

void World::Build(const std::function<void()>& build) {
    ++m_BuildDepth;
    build();
    // Nested builds leave the waking to the outermost one. A prefab built inside a scene builder
    // takes the depth from 1 to 2 and back to 1, so its behaviours wait until the whole scene
    // exists.
    if (--m_BuildDepth > 0) return;
    // Awake and OnEnable in creation order; a handler may queue more behaviours.
    for (size_t i = 0; i < m_AwakeQueue.size(); ++i) {
        Behaviour* b = m_AwakeQueue[i];
        // An entry on an inactive object is passed over here and then dropped with the queue.
        if (!b || b->m_Awoken || b->m_DestroyRequested || !b->gameObject()->activeInHierarchy()) continue;
        // Set before the call, because a Build run from inside Awake walks this same queue from
        // its beginning and must skip this behaviour.
        b->m_Awoken = true;
        b->Awake();
        b->UpdateEnabledState();
    }
    m_AwakeQueue.clear();
}

void World::RegisterBehaviour(Behaviour* b) {
    m_Behaviours.push_back(b);
    m_FixedListDirty = true;
}

void World::QueueStart(Behaviour* b) {
    // The flag stays set until RunStarts sweeps the list, so disabling and enabling again before
    // then does not queue a second entry.
    if (b->m_InStartList) return;
    b->m_InStartList = true;
    m_StartList.push_back(b);
}

// The object stays findable and keeps updating until EndOfFrame. A repeated call keeps the single
// queue entry but overwrites the time: a 5 second delay followed by a call without one ends the
// object this frame.
void World::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->m_DestroyRequested) return;
    if (delay > 0) {
        obj->m_DestroyAt = m_Time.frameTime + delay;
    } else {
        obj->m_DestroyAt = -1;
    }
    if (std::find(m_DestroyQueue.begin(), m_DestroyQueue.end(), obj) == m_DestroyQueue.end())
        m_DestroyQueue.push_back(obj);
}

void World::Destroy(Component* c) {
    if (!c || c->m_DestroyRequested || c == c->gameObject()->transform()) return;
    m_ComponentDestroyQueue.push_back(c);
}

void World::DestroyImmediate(GameObject* obj) {
    if (obj && !obj->m_DestroyRequested) DestroyNow(obj);
}

void World::DestroyNow(GameObject* obj) {
    // Set first, so a handler that asks for this object's destruction again during the teardown is
    // ignored.
    obj->m_DestroyRequested = true;
    // Children first, so each behaviour's OnDestroy still finds its parents.
    while (!obj->m_Children.empty())
        DestroyNow(obj->m_Children.back());
    // Components are told in reverse order of addition. Their memory is released later, together
    // with the object.
    for (size_t i = obj->m_Components.size(); i-- > 0;) {
        Component* c = obj->m_Components[i].get();
        if (c->m_DestroyRequested) continue;
        c->m_DestroyRequested = true;
        c->OnBeforeDestroy();
    }
    if (obj->m_Parent) std::erase(obj->m_Parent->m_Children, obj);
    obj->m_Parent = nullptr;
    for (auto& b : m_Behaviours)
        if (b && b->gameObject() == obj) b = nullptr;
    // Null out rather than erase: these lists may be walked by index right now.
    for (auto& b : m_StartList)
        if (b && b->gameObject() == obj) b = nullptr;
    for (auto& b : m_AwakeQueue)
        if (b && b->gameObject() == obj) b = nullptr;
    // Leaving the queue is also how EndOfFrame learns that an object on its due list is already
    // gone.
    std::erase(m_DestroyQueue, obj);
    std::erase_if(m_ComponentDestroyQueue, [obj](Component* c) { return c->gameObject() == obj; });
    for (auto& o : m_Objects)
        if (o.get() == obj) {
            o.reset();
            break;
        }
    m_NeedsCompaction = true;
}

void World::DestroyComponentNow(Component* c) {
    GameObject* obj = c->gameObject();
    c->m_DestroyRequested = true;
    c->OnBeforeDestroy();
    // These lists must let go of the component before it is freed below. One that is not a
    // behaviour matches no slot.
    for (auto& b : m_Behaviours)
        if (b == c) b = nullptr;
    for (auto& b : m_StartList)
        if (b == c) b = nullptr;
    for (auto& b : m_AwakeQueue)
        if (b == c) b = nullptr;
    std::erase_if(obj->m_Components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    m_NeedsCompaction = true;
}

GameObject* World::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rootName = nameOrPath.substr(0, slash);
        // Several roots may share the name, so the search moves on when one of them lacks the rest
        // of the path. For "A/B/C" the root is "A" and "B/C" is looked up beneath it.
        for (const auto& o : m_Objects)
            if (o && !o->m_Parent && o->activeInHierarchy() && o->name() == rootName)
                if (GameObject* g = o->Find(nameOrPath.substr(slash + 1)); g && g->activeInHierarchy())
                    return g;
        return nullptr;
    }
    for (const auto& o : m_Objects)
        if (o && !o->m_DestroyRequested && o->activeInHierarchy() && o->name() == nameOrPath) return o.get();
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& o : m_Objects)
        if (o && !o->m_DestroyRequested && o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : m_Objects)
        if (o && !o->m_DestroyRequested && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

// Returns a snapshot, because callers destroy roots while looping and that changes m_Objects.
std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : m_Objects)
        if (o && !o->m_Parent && !o->m_DestroyRequested) out.push_back(o.get());
    return out;
}

int World::objectCount() const {
    return static_cast<int>(std::count_if(m_Objects.begin(), m_Objects.end(),
                                          [](const auto& o) { return o && !o->m_DestroyRequested; }));
}

void World::RegisterScene(std::string name, SceneBuilder builder) {
    m_Builders[std::move(name)] = std::move(builder);
}

bool World::LoadScene(std::string_view name) {
    return RequestLoad(name, false);
}

bool World::LoadSceneAdditive(std::string_view name) {
    return RequestLoad(name, true);
}

bool World::RequestLoad(std::string_view name, bool additive) {
    if (!HasScene(name)) {
        Log::Error("scene \"" + std::string(name) + "\" is not registered");
        return false;
    }
    // Loading at once would destroy objects whose handlers are still on the call stack. True
    // therefore means accepted, not yet loaded.
    if (m_InFrame)
        m_PendingLoads.push_back({std::string(name), additive});
    else
        DoLoad(std::string(name), additive);
    return true;
}

void World::DoLoad(const std::string& name, bool additive) {
    if (!additive) {
        for (GameObject* root : RootObjects())
            if (!root->m_KeepAlive) DestroyNow(root);
        m_LoadedScenes.clear();
        m_ActiveScene = name;
    }
    m_LoadedScenes.push_back(name);
    // Outside a frame, a builder or an Awake may load another scene at once. The outer name is put
    // back so the rest of the outer build is tagged correctly.
    std::string outer = m_BuildingScene;
    m_BuildingScene = name;
    SceneBuilder builder = m_Builders.at(name); // a builder may register scenes
    Build([&] { builder(*this); });
    m_BuildingScene = outer;
}

// Acts at once, even inside a frame. Objects go with their root, whichever scene they were created
// in.
void World::UnloadScene(std::string_view name) {
    for (GameObject* root : RootObjects())
        if (!root->m_KeepAlive && root->scene() == name) DestroyNow(root);
    std::erase(m_LoadedScenes, std::string(name));
}

bool World::IsSceneLoaded(std::string_view name) const {
    return std::find(m_LoadedScenes.begin(), m_LoadedScenes.end(), name) != m_LoadedScenes.end();
}

void World::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    while (obj->m_Parent)
        obj = obj->m_Parent;
    obj->m_KeepAlive = true;
    obj->m_Scene.clear();
}

int World::AddFrameHook(std::function<void()> hook) {
    m_FrameHooks.emplace_back(m_NextHook, std::move(hook));
    return m_NextHook++;
}

void World::RemoveFrameHook(int handle) {
    for (auto& h : m_FrameHooks)
        if (h.first == handle) h.second = nullptr; // removed after the loop that may be running
}

void World::AddInvoke(Behaviour* target, std::string name, float delay, float rate,
                      std::function<void()> fn) {
    // The frame number is stored so that a call added in frame 7 runs in frame 8 at the earliest,
    // even with zero delay.
    m_Invokes.push_back({Ref<Behaviour>(target), std::move(name), m_Time.frameTime + std::max(0.0f, delay),
                         rate, m_Time.frameCount, std::move(fn)});
}

void World::CancelInvokes(const Behaviour* target, std::string_view name) {
    // Entries are only marked, since this may be called from a delayed call while RunInvokes is
    // walking the list.
    for (auto& e : m_Invokes)
        if (e.target.Get() == target && (name.empty() || e.name == name)) e.cancelled = true;
}

bool World::HasInvoke(const Behaviour* target, std::string_view name) const {
    for (const auto& e : m_Invokes)
        if (!e.cancelled && e.target.Get() == target && (name.empty() || e.name == name)) return true;
    return false;
}

void World::Quit() {
    if (m_Quitting) return;
    m_Quitting = true;
    for (size_t i = 0; i < m_Behaviours.size(); ++i)
        if (Behaviour* b = m_Behaviours[i]; b && !b->m_DestroyRequested) b->OnApplicationQuit();
}

void World::Step(float realDelta) {
    assert(!m_InFrame && "World::Step is not re-entrant");
    if (realDelta < 0) realDelta = 0;
    m_InFrame = true;
    TimeState& t = m_Time;
    t.frameCount++;
    t.realtime += realDelta;
    t.unscaledTime = t.realtime;
    t.unscaledDeltaTime = realDelta;
    float dt = std::min(realDelta, t.maximumDeltaTime) * t.timeScale;
    t.time += dt;
    t.deltaTime = dt;
    t.frameTime = t.time;
    t.frameDelta = dt;

    RunPhysicsSteps();

    if (m_InputSource) m_InputSource(m_Input);
    m_Input.Sample();

    RunStarts();
    for (size_t i = 0, n = m_Behaviours.size(); i < n; ++i)
        if (Behaviour* b = m_Behaviours[i]; b && !b->m_NoUpdate && b->m_Started && b->isActiveAndEnabled())
            b->Update();
    for (size_t i = 0; i < m_FrameHooks.size(); ++i)
        if (m_FrameHooks[i].second) {
            auto hook = m_FrameHooks[i].second;
            hook();
        }
    m_Tasks.ResumeAfterUpdate();
    RunInvokes();

    for (size_t i = 0, n = m_Behaviours.size(); i < n; ++i)
        if (Behaviour* b = m_Behaviours[i];
            b && !b->m_NoLateUpdate && b->m_Started && b->isActiveAndEnabled())
            b->LateUpdate();

    if (m_Render) m_Render();

    EndOfFrame();
    m_InFrame = false;
}

void World::RestartFixedPhase() {
    m_FixedPhase = 0;
    m_Time.fixedTime = m_Time.frameTime;
}

void World::AdvanceClock(int frames, float realDelta) {
    assert(!m_InFrame && "World::AdvanceClock runs between frames");
    if (realDelta < 0) realDelta = 0;
    TimeState& t = m_Time;
    for (int k = 0; k < frames; ++k) {
        t.frameCount++;
        t.realtime += realDelta;
        t.unscaledTime = t.realtime;
        t.unscaledDeltaTime = realDelta;
        const float dt = std::min(realDelta, t.maximumDeltaTime) * t.timeScale;
        t.time += dt;
        t.deltaTime = dt;
        t.frameTime = t.time;
        t.frameDelta = dt;
        m_FixedPhase += t.frameDelta;
        while (m_FixedPhase >= t.fixedDeltaTime) {
            m_FixedPhase -= t.fixedDeltaTime;
            t.fixedTime += t.fixedDeltaTime;
            ++t.fixedStepCount;
        }
    }
}

void World::RunPhysicsSteps() {
    TimeState& t = m_Time;
    // The steps are counted from the time since the last one (not from the clock's absolute
    // value), so after RestartFixedPhase the same frames give the same steps whatever the
    // clock read.
    m_FixedPhase += t.frameDelta;
    while (m_FixedPhase >= t.fixedDeltaTime) {
        m_FixedPhase -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        ++t.fixedStepCount;
        t.inFixedStep = true;
        t.time = t.fixedTime;
        t.deltaTime = t.fixedDeltaTime;
        if (m_FixedListDirty) {
            m_FixedList.clear();
            for (size_t i = 0; i < m_Behaviours.size(); ++i)
                if (m_Behaviours[i] && !m_Behaviours[i]->m_NoFixedUpdate)
                    m_FixedList.push_back(static_cast<std::uint32_t>(i));
            m_FixedListDirty = false;
        }
        for (size_t k = 0, n = m_FixedList.size(); k < n; ++k) {
            const size_t i = m_FixedList[k];
            Behaviour* b = m_Behaviours[i];
            if (!b || b->m_NoFixedUpdate || !b->m_Started || !b->isActiveAndEnabled()) continue;
            b->FixedUpdate();
            // (It may have been destroyed by its own call: then its slot is empty.)
            if (m_Behaviours[i] == b && b->m_NoFixedUpdate) m_FixedListDirty = true;
        }
        if (m_Physics) m_Physics->Simulate(t.fixedDeltaTime);
        m_Tasks.ResumeAfterFixedStep();
    }
    t.inFixedStep = false;
    t.time = t.frameTime;
    t.deltaTime = t.frameDelta;
}

void World::RunStarts() {
    // Behaviours enabled during these Start calls start next frame.
    size_t n = m_StartList.size();
    for (size_t i = 0; i < n && i < m_StartList.size(); ++i) {
        Behaviour* b = m_StartList[i];
        if (!b || b->m_Started || !b->isActiveAndEnabled()) continue;
        b->m_Started = true;
        b->Start();
    }
    // Keep only those still enabled and waiting; one disabled before its first frame is
    // queued again by its next OnEnable.
    std::erase_if(m_StartList, [](Behaviour* b) {
        if (!b) return true;
        bool keep = !b->m_Started && b->m_OnEnableCalled;
        // Keeps the flag in line with the list, so QueueStart accepts a dropped behaviour again.
        b->m_InStartList = keep;
        return !keep;
    });
}

void World::RunInvokes() {
    size_t n = m_Invokes.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry& e = m_Invokes[i];
        if (e.cancelled) continue;
        Behaviour* target = e.target.Get();
        if (!target || target->m_DestroyRequested) {
            e.cancelled = true;
            continue;
        }
        if (m_Time.frameCount <= e.createdFrame || m_Time.frameTime < e.due) continue;
        // Copied, and the entry updated, before the call: a push into m_Invokes can leave e
        // dangling.
        std::string name = e.name;
        std::function<void()> fn = e.fn;
        // The next due time counts from the last due time, not from now. Due at 1.0 with rate 0.1
        // and a frame at 1.35, the call runs once and is next due at 1.1, catching up by one call
        // a frame.
        if (e.rate >= 0)
            e.due += std::max(e.rate, 1e-4f);
        else
            e.cancelled = true;
        if (fn)
            fn();
        else if (!target->HandleMessage(name, {}))
            Log::Warning("delayed call \"" + name + "\" on \"" + target->name() + "\" has no handler");
        // fn may have added invokes: m_Invokes may have moved; the loop re-reads by index.
    }
    std::erase_if(m_Invokes, [](const InvokeEntry& e) { return e.cancelled; });
}

void World::EndOfFrame() {
    m_Tasks.ResumeEndOfFrame();
    for (size_t i = 0; i < m_ComponentDestroyQueue.size(); ++i)
        DestroyComponentNow(m_ComponentDestroyQueue[i]);
    m_ComponentDestroyQueue.clear();
    std::vector<GameObject*> due;
    for (GameObject* g : m_DestroyQueue)
        if (g->m_DestroyAt <= m_Time.frameTime) due.push_back(g);
    // Destroying a parent also destroys children that may be in this list, so each pointer is
    // looked up in the queue before it is used.
    for (GameObject* g : due)
        if (std::find(m_DestroyQueue.begin(), m_DestroyQueue.end(), g) != m_DestroyQueue.end()) DestroyNow(g);
    std::erase_if(m_FrameHooks, [](const auto& h) { return !h.second; });
    if (m_NeedsCompaction) Compact();
    std::vector<PendingLoad> loads;
    // Handlers run by these loads may ask for more. Those requests land in the emptied list and
    // wait for the next frame's end.
    loads.swap(m_PendingLoads);
    for (const PendingLoad& l : loads)
        DoLoad(l.name, l.additive);
}

void World::Compact() {
    std::erase(m_Behaviours, nullptr);
    m_FixedListDirty = true;
    std::erase_if(m_Objects, [](const auto& o) { return !o; });
    m_NeedsCompaction = false;
}

} // namespace eng
