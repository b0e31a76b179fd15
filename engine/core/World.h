#pragma once
// One world: its objects, scenes, time, input, tasks and delayed calls, stepped a frame at a
// time by a platform backend (a window, or the headless backend's manual clock). Tests make
// a World of their own; the newest live World is the current one that Time, Input and the
// singletons read.
//
// Frame order (Step):
//  1. Physics steps, as many as the fixed step fits into the frame's time: every started
//     behaviour's FixedUpdate -> one physics simulation step (with its contact reports) ->
//     tasks waiting for the next physics step.
//  2. Input is sampled.
//  3. Start calls of behaviours enabled since the last frame, then every Update -> frame
//     hooks -> tasks waiting a frame, a time, a predicate or an instruction -> due delayed calls.
//  4. Every LateUpdate.
//  5. Rendering (a hook; none headless).
//  6. Tasks waiting for the end of the frame; objects due for destruction are destroyed;
//     a scene load asked for during the frame happens here.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/task/TaskRunner.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The physics layer plugs in here (engine/physics). Simulate moves the bodies one fixed step
// and delivers the step's contact-enter reports to the behaviours of the bodies' objects.
class PhysicsSimulation {
public:
    virtual ~PhysicsSimulation() = default;
    virtual void Simulate(float fixedDeltaTime) = 0;
};

class World {
public:
    using SceneBuilder = std::function<void(World&)>;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();
    void MakeCurrent();
    // Distinct for every World ever made in this process (singletons use it to tell worlds apart).
    uint64_t id() const { return m_Id; }

    TimeState& time() { return m_Time; }
    // The next physics step falls one whole fixed step after the current frame's time: a shot
    // that starts here gets the same steps in the same frames whatever the clock read before.
    void RestartFixedPhase();
    // The clock of `frames` frames of `realDelta` each, with their physics steps, as Step would
    // advance it, running nothing: for frames whose work was done outside the world (a shot
    // simulated on its own and handed back).
    void AdvanceClock(int frames, float realDelta);
    InputState& input() { return m_Input; }
    TaskRunner& tasks() { return m_Tasks; }
    AppState& app() { return m_App; }

    // Objects.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Destroys at the end of this frame, or the first frame end `delay` scaled seconds from now.
    void Destroy(GameObject* obj, float delay = 0);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* obj);
    // While `build` runs, creation handlers wait; afterwards every new behaviour gets its
    // Awake and OnEnable in creation order (what a scene load does, also for prefabs).
    void Build(const std::function<void()>& build);
    bool building() const { return m_BuildDepth > 0; }

    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : m_Objects)
            if (o && !o->m_DestroyRequested && (includeInactive || o->activeInHierarchy()))
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : m_Objects)
            if (o && !o->m_DestroyRequested && (includeInactive || o->activeInHierarchy()))
                for (T* t : o->GetComponents<T>())
                    out.push_back(t);
        return out;
    }
    // An active object by name, or by a path from a root object ("UI Root/Camera").
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    std::vector<GameObject*> RootObjects() const;
    int objectCount() const;

    // Scenes: a scene is a registered builder function that creates its objects.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const { return m_Builders.count(std::string(name)) > 0; }
    // Replaces every loaded scene (objects kept alive survive). Inside a frame the load
    // happens at that frame's end; outside a frame at once. False for an unknown scene.
    bool LoadScene(std::string_view name);
    bool LoadSceneAdditive(std::string_view name);
    void UnloadScene(std::string_view name);
    const std::string& ActiveSceneName() const { return m_ActiveScene; }
    bool IsSceneLoaded(std::string_view name) const;
    const std::vector<std::string>& LoadedScenes() const { return m_LoadedScenes; }
    // Keeps the object's root across scene loads.
    void DontDestroyOnLoad(GameObject* obj);

    // Frame.
    void Step(float realDeltaSeconds);
    bool inFrame() const { return m_InFrame; }
    void SetPhysics(PhysicsSimulation* physics) { m_Physics = physics; }
    PhysicsSimulation* physics() const { return m_Physics; }
    void SetRenderHook(std::function<void()> render) { m_Render = std::move(render); }
    // Called at the input step before sampling, to feed the frame's raw events.
    void SetInputSource(std::function<void(InputState&)> source) { m_InputSource = std::move(source); }
    // Called every frame after the Update calls; returns a handle for RemoveFrameHook.
    int AddFrameHook(std::function<void()> hook);
    void RemoveFrameHook(int handle);

    // Application quit: every behaviour's OnApplicationQuit, once.
    void Quit();
    bool quitting() const { return m_Quitting; }
    // A request from game code (Application::Quit); the app's main loop reads it.
    void RequestQuit() { m_QuitRequested = true; }
    bool quitRequested() const { return m_QuitRequested; }

    // Delayed calls (used by Behaviour::Invoke).
    void AddInvoke(Behaviour* target, std::string name, float delay, float rate, std::function<void()> fn);
    void CancelInvokes(const Behaviour* target, std::string_view name); // empty name: all
    bool HasInvoke(const Behaviour* target, std::string_view name) const;

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;

    void RegisterBehaviour(Behaviour* b);
    void QueueAwake(Behaviour* b) { m_AwakeQueue.push_back(b); }
    void QueueStart(Behaviour* b);
    void DestroyNow(GameObject* obj);
    void DestroyComponentNow(Component* c);
    void Reparent(GameObject* child, GameObject* parent);
    void RunPhysicsSteps();
    void RunStarts();
    void RunInvokes();
    void EndOfFrame();
    void Compact();
    bool RequestLoad(std::string_view name, bool additive);
    void DoLoad(const std::string& name, bool additive);

    struct InvokeEntry {
        Ref<Behaviour> target;
        std::string name;
        double due;
        float rate; // < 0: once
        int createdFrame;
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct PendingLoad {
        std::string name;
        bool additive;
    };

    uint64_t m_Id;
    World* m_Previous = nullptr;
    TimeState m_Time;
    double m_FixedPhase = 0; // scaled time since the last physics step
    InputState m_Input;
    AppState m_App;
    TaskRunner m_Tasks{m_Time, &Log::Error};
    std::vector<std::unique_ptr<GameObject>> m_Objects; // creation order; holes until compaction
    std::vector<Behaviour*> m_Behaviours;               // creation order; holes until compaction
    // Indices in m_Behaviours of those that may have a FixedUpdate, in order: a physics step
    // walks only these. Rebuilt after registrations, compaction, or a behaviour found to have none.
    std::vector<std::uint32_t> m_FixedList;
    bool m_FixedListDirty = true;
    std::vector<Behaviour*> m_StartList;
    std::vector<Behaviour*> m_AwakeQueue;
    std::vector<GameObject*> m_DestroyQueue;
    std::vector<Component*> m_ComponentDestroyQueue;
    std::vector<InvokeEntry> m_Invokes;
    std::vector<std::pair<int, std::function<void()>>> m_FrameHooks;
    int m_NextHook = 1;
    std::map<std::string, SceneBuilder, std::less<>> m_Builders;
    std::vector<std::string> m_LoadedScenes;
    std::string m_ActiveScene;
    std::string m_BuildingScene;
    std::vector<PendingLoad> m_PendingLoads;
    PhysicsSimulation* m_Physics = nullptr;
    std::function<void()> m_Render;
    std::function<void(InputState&)> m_InputSource;
    int m_BuildDepth = 0;
    bool m_InFrame = false;
    bool m_Quitting = false;
    bool m_QuitRequested = false;
    bool m_NeedsCompaction = false;
};

// Game-facing shorthands for the current world.
class Application {
public:
    static void Quit() { World::Current().RequestQuit(); }
    static bool isQuitting() { return World::Current().quitting(); }
};

} // namespace eng
