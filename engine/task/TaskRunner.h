#pragma once
// Runs the tasks of one world. The world calls the Resume* functions at their places in the
// frame (see engine/core/World.h for the order); behaviours start and stop tasks through it.

#include "engine/task/Task.h"
#include "engine/task/TimeState.h"

#include <string_view>
#include <vector>

namespace eng {

class TaskRunner {
public:
    // Where a line about a failed task goes (the world passes the engine log's error line).
    using ErrorReport = void (*)(std::string_view line);

    TaskRunner(const TimeState& time, ErrorReport report) : m_Time(time), m_Report(report) {}
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Runs `task` at once up to its first wait. `owner` is an opaque key (the behaviour);
    // returns an empty id when the task ended during that first run or was empty.
    TaskId Start(Task task, const void* owner);
    void Stop(TaskId id);
    void StopAll(const void* owner);
    bool IsRunning(TaskId id) const;
    int RunningCount() const { return m_Live; }
    int RunningCount(const void* owner) const;

    // The frame's resume points.
    void ResumeAfterFixedStep();
    void ResumeAfterUpdate();
    void ResumeEndOfFrame();

    // Called from the awaiters (engine/task/Task.h).
    void Suspend(uint32_t record, const detail::WaitRequest& w);
    bool SuspendOnChild(uint32_t record, Task::Handle child, detail::PredicateFn guard, void* guardContext);
    // Called from a task whose body let an exception escape.
    void ReportError(std::string_view line) const { m_Report(line); }

private:
    struct Record {
        Task::Handle handle;
        uint32_t generation = 0;
        const void* owner = nullptr;
        detail::WaitRequest wait;
        double deadline = 0;
        int startFrame = 0;
        uint32_t parent = UINT32_MAX; // nested: the task awaiting this one
        uint32_t child = UINT32_MAX;  // nested: the task this one awaits
        detail::PredicateFn guard = nullptr;
        void* guardContext = nullptr;
        bool live = false;
        bool running = false;
        bool killRequested = false;
        bool childEndedDuringSuspend = false;
    };
    struct Entry {
        uint32_t index;
        uint32_t generation;
    };

    uint32_t Allocate(Task::Handle h, const void* owner, uint32_t parent);
    void Resume(uint32_t index);
    void Finish(uint32_t index);
    void Kill(uint32_t index, bool resumeParent);
    void Release(uint32_t index);
    uint32_t FailedGuard(uint32_t index) const;
    bool Ready(const Record& r) const;
    void ResumeList(std::vector<Entry>& list, std::vector<Entry>& spare, detail::WaitKind onlyKind);
    bool Current(const Entry& e) const {
        return e.index < m_Records.size() && m_Records[e.index].live &&
               m_Records[e.index].generation == e.generation;
    }

    const TimeState& m_Time;
    ErrorReport m_Report;
    std::vector<Record> m_Records;
    std::vector<uint32_t> m_Free;
    std::vector<Entry> m_FrameWaits, m_FixedWaits, m_EndWaits, m_Spare;
    int m_Live = 0;
};

} // namespace eng
