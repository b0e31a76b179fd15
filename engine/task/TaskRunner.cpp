/*
 * Owns the coroutine frames of started tasks and decides when each one continues. Starting a task
 * stores its frame in a record and runs it to its first wait; the awaiter then calls back through
 * the promise, and the wait is filed in one of three lists that the resume passes walk. A task
 * waiting for a nested one is in no list and continues when that one ends. Record slots are
 * reused, so ids and list entries carry a generation number that exposes stale ones. Resuming a
 * task can start others and move the records, so references to them must be taken again
 * afterwards.
 */
#include "engine/task/TaskRunner.h"

#include <cassert>
#include <exception>
#include <string>

namespace eng {

using detail::WaitKind;

void Task::promise_type::unhandled_exception() {
    // Tasks are game code; an exception escaping one ends that task only. A task body runs
    // only when its runner resumes it, so the runner is known here.
    assert(runner);
    // Rethrowing lets the catch clauses sort the exception by type. Since it is swallowed here,
    // the coroutine goes on to its final suspend point, and Resume() treats it as finished, so a
    // waiting parent continues as after a normal return.
    try {
        throw;
    } catch (const std::exception& e) {
        runner->ReportError(std::string("task ended by an exception: ") + e.what());
    } catch (...) {
        runner->ReportError("task ended by an unknown exception");
    }
}

namespace detail {
void Suspend(Task::promise_type& p, const WaitRequest& w) {
    p.runner->Suspend(p.record, w);
}
bool SuspendOnChild(Task::promise_type& p, Task::Handle child, PredicateFn guard, void* guardContext) {
    return p.runner->SuspendOnChild(p.record, child, guard, guardContext);
}
} // namespace detail

// Destroys the frames where they are suspended and resumes none. No task may be on the stack at
// this point, since only a suspended coroutine can be destroyed.
TaskRunner::~TaskRunner() {
    for (uint32_t i = 0; i < m_Records.size(); ++i)
        if (m_Records[i].live && m_Records[i].handle) m_Records[i].handle.destroy();
}

uint32_t TaskRunner::Allocate(Task::Handle h, const void* owner, uint32_t parent) {
    uint32_t index;
    if (!m_Free.empty()) {
        index = m_Free.back();
        m_Free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_Records.size());
        m_Records.emplace_back();
    }
    Record& r = m_Records[index];
    // The generation outlives the reset: if slot 3 was released at generation 0, its next task
    // gets 1, and an old id {3, 0} no longer fits.
    uint32_t gen = r.generation;
    r = Record{};
    r.generation = gen;
    r.handle = h;
    r.owner = owner;
    r.parent = parent;
    r.live = true;
    // The awaiters find their way back to this record through these two fields, so they must be
    // set before the first resume.
    h.promise().runner = this;
    h.promise().record = index;
    ++m_Live;
    return index;
}

TaskId TaskRunner::Start(Task task, const void* owner) {
    Task::Handle h = task.Release();
    if (!h) return {};
    uint32_t index = Allocate(h, owner, UINT32_MAX);
    TaskId id{index, m_Records[index].generation};
    Resume(index);
    // A task that ended before its first wait has already given up its slot, so the caller gets an
    // invalid id.
    return IsRunning(id) ? id : TaskId{};
}

bool TaskRunner::IsRunning(TaskId id) const {
    return id.valid() && Current({id.index, id.generation});
}

int TaskRunner::RunningCount(const void* owner) const {
    int n = 0;
    // Nested tasks share their parent's owner but have a parent index, so a chain of three counts
    // as one.
    for (const Record& r : m_Records)
        if (r.live && r.owner == owner && r.parent == UINT32_MAX) ++n;
    return n;
}

void TaskRunner::Stop(TaskId id) {
    if (IsRunning(id)) Kill(id.index, false);
}

void TaskRunner::StopAll(const void* owner) {
    for (uint32_t i = 0; i < m_Records.size(); ++i) {
        Record& r = m_Records[i];
        // Nested children go with their top-level task.
        if (r.live && r.owner == owner && r.parent == UINT32_MAX) Kill(i, false);
    }
}

void TaskRunner::Suspend(uint32_t index, const detail::WaitRequest& w) {
    Record& r = m_Records[index];
    r.wait = w;
    // Ready() compares this with the current frame, so even a wait of 0 seconds lasts until a
    // later frame.
    r.startFrame = m_Time.frameCount;
    switch (w.kind) {
    case WaitKind::Seconds:
        // With frameTime 2.0 and an amount of 0.5 the deadline is 2.5, and the task resumes in the
        // first later frame that reaches it.
        r.deadline = m_Time.frameTime + w.amount;
        m_FrameWaits.push_back({index, r.generation});
        break;
    case WaitKind::RealSeconds:
        r.deadline = m_Time.realtime + w.amount;
        m_FrameWaits.push_back({index, r.generation});
        break;
    case WaitKind::FixedStep:
        m_FixedWaits.push_back({index, r.generation});
        break;
    case WaitKind::EndOfFrame:
        m_EndWaits.push_back({index, r.generation});
        break;
    default:
        m_FrameWaits.push_back({index, r.generation});
        break;
    }
}

bool TaskRunner::SuspendOnChild(uint32_t index, Task::Handle child, detail::PredicateFn guard,
                                void* guardContext) {
    uint32_t c = Allocate(child, m_Records[index].owner, index);
    // Taken after Allocate, which may have moved the records.
    Record& parent = m_Records[index];
    parent.wait = detail::WaitRequest::Of(WaitKind::Child);
    parent.child = c;
    parent.childEndedDuringSuspend = false;
    m_Records[c].guard = guard;
    m_Records[c].guardContext = guardContext;
    if (guard && !guard(guardContext)) {
        Kill(c, false);
        m_Records[index].child = UINT32_MAX;
        m_Records[index].wait = {};
        return false;
    }
    Resume(c);
    Record& p = m_Records[index];
    // The child ran to its end inside Resume(c), while the parent was still marked running; Finish
    // left this flag instead of resuming a coroutine that had not suspended.
    if (p.childEndedDuringSuspend) {
        p.childEndedDuringSuspend = false;
        p.wait = {};
        return false; // the child is done: carry on without suspending
    }
    return true;
}

uint32_t TaskRunner::FailedGuard(uint32_t index) const {
    // The outermost task of the nesting chain whose guard no longer holds, if any.
    uint32_t failed = UINT32_MAX;
    // Going outward and overwriting `failed` leaves the outermost match. In a chain 7, 4, 1 where
    // the guards of 7 and 4 are both false, the result is 4; killing it takes 7 along and lets 1
    // continue.
    for (uint32_t i = index; i != UINT32_MAX; i = m_Records[i].parent) {
        const Record& r = m_Records[i];
        if (r.guard && !r.guard(r.guardContext)) failed = i;
    }
    return failed;
}

// Runs the body on the caller's stack until it suspends or ends. While `running` is set, Kill()
// only leaves a request, so the frame is not destroyed under its own code; the request is honoured
// here after the task suspends.
void TaskRunner::Resume(uint32_t index) {
    Record& r = m_Records[index];
    r.wait = {};
    r.running = true;
    Task::Handle h = r.handle;
    h.resume();
    Record& after = m_Records[index]; // the vector may have grown
    after.running = false;
    if (h.done())
        Finish(index);
    else if (after.killRequested)
        Kill(index, false);
}

// The slot is released before the parent runs, so the parent may start a new task in it at once.
void TaskRunner::Finish(uint32_t index) {
    uint32_t parent = m_Records[index].parent;
    Release(index);
    if (parent == UINT32_MAX) return;
    Record& p = m_Records[parent];
    p.child = UINT32_MAX;
    if (p.running)
        p.childEndedDuringSuspend = true; // the child ended inside the parent's co_await
    else if (!p.killRequested)
        Resume(parent);
}

void TaskRunner::Kill(uint32_t index, bool resumeParent) {
    Record& r = m_Records[index];
    if (!r.live) return;
    if (r.running) {
        r.killRequested = true; // it is on the stack: end it when it next suspends
        return;
    }
    // The nested task goes first, because its guard context points into an awaiter stored in this
    // task's frame.
    if (r.child != UINT32_MAX) {
        uint32_t c = r.child;
        m_Records[c].parent = UINT32_MAX; // so its end does not resume us
        Kill(c, false);
    }
    uint32_t parent = r.parent;
    Release(index);
    if (parent != UINT32_MAX) {
        Record& p = m_Records[parent];
        p.child = UINT32_MAX;
        // True ends only this part of the chain and lets the task above continue; false carries
        // the kill on up to the top-level task.
        if (resumeParent) {
            if (p.running)
                p.childEndedDuringSuspend = true;
            else
                Resume(parent);
        } else {
            Kill(parent, false);
        }
    }
}

void TaskRunner::Release(uint32_t index) {
    Record& r = m_Records[index];
    if (r.handle) r.handle.destroy();
    r.handle = {};
    r.live = false;
    // Makes every id and list entry for this task stale at once, so the wait lists need not be
    // searched.
    ++r.generation;
    m_Free.push_back(index);
    --m_Live;
}

bool TaskRunner::Ready(const Record& r) const {
    const bool laterFrame = m_Time.frameCount > r.startFrame;
    switch (r.wait.kind) {
    case WaitKind::NextFrame:
        return laterFrame;
    case WaitKind::Seconds:
        return laterFrame && m_Time.frameTime >= r.deadline;
    case WaitKind::RealSeconds:
        return laterFrame && m_Time.realtime >= r.deadline;
    case WaitKind::Predicate:
        return laterFrame && r.wait.predicate(r.wait.context) == r.wait.expect;
    case WaitKind::Instruction:
        return laterFrame && !r.wait.instruction->keepWaiting();
    case WaitKind::OtherTask:
        // An id whose task has already ended counts as ready, and no later frame is required.
        return !IsRunning(r.wait.other);
    default:
        return true;
    }
}

void TaskRunner::ResumeList(std::vector<Entry>& list, std::vector<Entry>& spare, WaitKind onlyKind) {
    // Swap the list out so that waits begun while resuming land in a fresh list; keep the
    // entries that still wait. Both vectors keep their capacity: no allocation per frame.
    spare.clear();
    std::swap(list, spare);
    for (const Entry& e : spare) {
        // The task ended after this entry was filed, perhaps stopped by one resumed earlier in
        // this pass.
        if (!Current(e)) continue;
        Record& r = m_Records[e.index];
        if (onlyKind != WaitKind::None && r.wait.kind != onlyKind) continue;
        // Checked before Ready(), so a false guard wins even when the wait itself is over, and it
        // also cuts short a long wait.
        if (uint32_t failed = FailedGuard(e.index); failed != UINT32_MAX) {
            Kill(failed, true); // ends the guarded run; the task that ran it carries on
            continue;
        }
        if (Ready(r))
            Resume(e.index);
        else
            list.push_back(e);
    }
}

// The three passes share m_Spare, so a task resumed by one pass must not start another.
void TaskRunner::ResumeAfterFixedStep() {
    ResumeList(m_FixedWaits, m_Spare, WaitKind::FixedStep);
}
void TaskRunner::ResumeAfterUpdate() {
    // This list mixes timed, predicate, instruction and task waits, so no single kind is asked
    // for.
    ResumeList(m_FrameWaits, m_Spare, WaitKind::None);
}
void TaskRunner::ResumeEndOfFrame() {
    ResumeList(m_EndWaits, m_Spare, WaitKind::EndOfFrame);
}

} // namespace eng
