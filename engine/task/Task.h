#pragma once
// Multi-frame tasks as C++20 coroutines. A function returning `eng::Task` may `co_await`:
//   WaitForSeconds{s}          scaled seconds (never ends while the time scale is 0)
//   WaitForSecondsRealtime{s}  real seconds
//   NextFrame{}                the next frame's per-frame step
//   WaitForEndOfFrame{}        the end of this frame (after rendering)
//   WaitForFixedUpdate{}       the next physics step
//   WaitUntil(pred) / WaitWhile(pred)
//   a CustomYieldInstruction   asked once per frame whether to keep waiting
//   another Task               runs it nested, resumes when it ends (stopping this stops it)
//   a TaskId                   waits for an independently started task to end
//   RunWhile(task, guard)      runs a task nested while guard() holds; a false guard ends it
// Tasks are started on a behaviour (Behaviour::StartCoroutine) and run until they return, are
// stopped, or their object is deactivated or destroyed. Starting runs the body at once up to
// its first wait. Waiting allocates nothing: the wait's data sits in the coroutine frame and
// in the runner's task record.

#include "engine/task/Coroutine.h"

#include <cstdint>
#include <utility>

namespace eng {

class TaskRunner;

struct TaskId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return index != UINT32_MAX; }
    explicit operator bool() const { return valid(); }
    bool operator==(const TaskId&) const = default;
};

class Task {
public:
    struct promise_type {
        TaskRunner* runner = nullptr;
        uint32_t record = UINT32_MAX;
        Task get_return_object() { return Task(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = co::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_Handle(h) {}
    Task(Task&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (m_Handle) m_Handle.destroy(); // never started
    }
    explicit operator bool() const { return static_cast<bool>(m_Handle); }
    Handle Release() { return std::exchange(m_Handle, {}); }

private:
    Handle m_Handle;
};

// A wait object asked once per frame (after the per-frame calls) whether to keep waiting.
// Instances may be shared by many tasks and reused; the runner only keeps a pointer.
class CustomYieldInstruction {
public:
    virtual ~CustomYieldInstruction() = default;
    virtual bool keepWaiting() = 0;
};

namespace detail {
enum class WaitKind : uint8_t {
    None,
    NextFrame,
    Seconds,
    RealSeconds,
    Predicate,
    Instruction,
    OtherTask,
    FixedStep,
    EndOfFrame,
    Child,
};
using PredicateFn = bool (*)(void*);

// Each awaiter fills one of these and hands it to the runner.
struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double amount = 0; // seconds for timed waits
    PredicateFn predicate = nullptr;
    void* context = nullptr;
    bool expect = true; // WaitUntil resumes when predicate == expect
    CustomYieldInstruction* instruction = nullptr;
    TaskId other;

    static WaitRequest Of(WaitKind kind, double amount = 0) {
        WaitRequest w;
        w.kind = kind;
        w.amount = amount;
        return w;
    }
};

void Suspend(Task::promise_type& p, const WaitRequest& w);
// Starts `child` nested under the awaiting task; false when it finished at once.
bool SuspendOnChild(Task::promise_type& p, Task::Handle child, PredicateFn guard, void* guardContext);

struct SimpleAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) { Suspend(h.promise(), request); }
    void await_resume() const noexcept {}
};
} // namespace detail

struct WaitForSeconds : detail::SimpleAwaiter {
    explicit WaitForSeconds(float seconds) {
        request = detail::WaitRequest::Of(detail::WaitKind::Seconds, seconds);
    }
};
struct WaitForSecondsRealtime : detail::SimpleAwaiter {
    explicit WaitForSecondsRealtime(float seconds) {
        request = detail::WaitRequest::Of(detail::WaitKind::RealSeconds, seconds);
    }
};
struct NextFrame : detail::SimpleAwaiter {
    NextFrame() { request = detail::WaitRequest::Of(detail::WaitKind::NextFrame); }
};
struct WaitForEndOfFrame : detail::SimpleAwaiter {
    WaitForEndOfFrame() { request = detail::WaitRequest::Of(detail::WaitKind::EndOfFrame); }
};
struct WaitForFixedUpdate : detail::SimpleAwaiter {
    WaitForFixedUpdate() { request = detail::WaitRequest::Of(detail::WaitKind::FixedStep); }
};

template <class F> struct PredicateWait {
    F fn;
    bool expect;
    static bool Call(void* self) { return static_cast<bool>(static_cast<PredicateWait*>(self)->fn()); }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) {
        detail::WaitRequest w;
        w.kind = detail::WaitKind::Predicate;
        w.predicate = &Call;
        w.context = this;
        w.expect = expect;
        detail::Suspend(h.promise(), w);
    }
    void await_resume() const noexcept {}
};
// Resumes at the first frame (after this one) in which pred() is true.
template <class F> PredicateWait<F> WaitUntil(F pred) {
    return {std::move(pred), true};
}
// Resumes at the first frame (after this one) in which pred() is false.
template <class F> PredicateWait<F> WaitWhile(F pred) {
    return {std::move(pred), false};
}

template <class F> struct GuardedRun {
    Task task;
    F guard;
    static bool Call(void* self) { return static_cast<bool>(static_cast<GuardedRun*>(self)->guard()); }
    bool await_ready() const noexcept { return !task; }
    bool await_suspend(Task::Handle h) {
        return detail::SuspendOnChild(h.promise(), task.Release(), &Call, this);
    }
    void await_resume() const noexcept {}
};
template <class F> GuardedRun<F> RunWhile(Task task, F guard) {
    return {std::move(task), std::move(guard)};
}

struct ChildAwaiter {
    Task task;
    bool await_ready() const noexcept { return !task; }
    bool await_suspend(Task::Handle h) {
        return detail::SuspendOnChild(h.promise(), task.Release(), nullptr, nullptr);
    }
    void await_resume() const noexcept {}
};
inline ChildAwaiter operator co_await(Task&& t) {
    return {std::move(t)};
}

struct InstructionAwaiter {
    CustomYieldInstruction* instruction;
    bool await_ready() const noexcept { return instruction == nullptr; }
    void await_suspend(Task::Handle h) {
        detail::WaitRequest w;
        w.kind = detail::WaitKind::Instruction;
        w.instruction = instruction;
        detail::Suspend(h.promise(), w);
    }
    void await_resume() const noexcept {}
};
inline InstructionAwaiter operator co_await(CustomYieldInstruction& i) {
    return {&i};
}

struct OtherTaskAwaiter {
    TaskId other;
    bool await_ready() const noexcept { return !other.valid(); }
    void await_suspend(Task::Handle h) {
        detail::WaitRequest w;
        w.kind = detail::WaitKind::OtherTask;
        w.other = other;
        detail::Suspend(h.promise(), w);
    }
    void await_resume() const noexcept {}
};
inline OtherTaskAwaiter operator co_await(TaskId id) {
    return {id};
}

} // namespace eng
