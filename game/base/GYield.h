#pragma once
// GYield: the general library's named layer over the task runner. A behaviour runs a task
// under a string identifier, asks whether one is running, stops it by identifier, and waits
// for a time, a condition or a touch release through wait objects that are shared and reused
// (timed waits are cached per exact duration), so waiting allocates nothing new.
//
// `Start(id, ie)` wraps a task so that emptying its identifier's entry (`Stop(id)`) ends it
// at its next step; `StartTask` starts a task on a behaviour under an identifier with a
// policy for an earlier task of the same identifier.
//
// The static state belongs to one World: a new World starts with empty dictionaries.

#include "engine/core/Behaviour.h"
#include "engine/task/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class GYield {
public:
    enum class PrevTask { Continue = 0, Stop = 1, Multiple = 2 };

    // Keys are equal only when the floats are exactly equal; the hash is the float's own.
    struct FloatComparer {
        size_t operator()(float f) const { return std::hash<float>{}(f); }
        bool operator()(float a, float b) const { return a == b; }
    };

    // A real-time wait bound to a task identifier: ends at `time` (real seconds since
    // start-up), or at once when its identifier's task has been stopped.
    class WaitForSecondsId : public eng::CustomYieldInstruction {
    public:
        float time = 0;
        std::optional<std::string> id;

        explicit WaitForSecondsId(float waitTime);
        WaitForSecondsId(std::string id_, float waitTime);
        void Set(std::optional<std::string> id_, float waitTime);
        bool keepWaiting() override;
    };

    // A conditional wait with a limit in game time: goes on while `onUpdate()` holds and the
    // limit has not passed; `timeOut` tells whether the limit ended it.
    class WaitAction : public eng::CustomYieldInstruction {
    public:
        bool timeOut = false;
        float waitTime = 5;
        float time = 0;
        std::optional<std::string> id;
        std::function<bool()> onUpdate;

        WaitAction(float waitTime_, std::function<bool()> onUpdate_);
        WaitAction(std::string id_, float waitTime_, std::function<bool()> onUpdate_);
        bool keepWaiting() override;
    };

    // The shared waits.
    static eng::WaitForEndOfFrame& WaitForEndOfFrame();
    static eng::WaitForFixedUpdate& WaitForPhysicsStep();
    static eng::WaitForSeconds& WaitForSeconds(float seconds);
    static WaitForSecondsId& WaitForSeconds(const std::string& id, float seconds);

    // Ends in the first frame in which the primary pointer button (or touch) is released.
    static eng::Task WaitTouch();

    static eng::Task Start(std::string id, eng::Task ie);
    static void Stop(const std::string& id);
    static bool IsRunning(const std::string& id);
    static eng::TaskId StartTask(eng::Behaviour* obj, const std::string& id, eng::Task ie, PrevTask prevTask);
    static void StopTask(eng::Behaviour* obj, const std::string& id);
    static void RemoveTask(const std::string& id);

    // Whether the entry of `id` in ieDictionary holds a task (false for an unknown id).
    static bool HasTaskBody(const std::string& id);

private:
    struct State;
    static State& Get();
};
