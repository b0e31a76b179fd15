#pragma once
// An ordered list of handlers: a button's click handlers, a tween's finish handlers, a
// slider's change handlers. An entry may name the behaviour it calls into (its target), so
// code can ask whether a behaviour is already on the list; an entry whose target has been
// destroyed is skipped. Running the list runs a copy, so a handler may add or remove entries.

#include "engine/core/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class HandlerList {
public:
    struct Entry {
        int id;
        Ref<Object> target; // empty for a free function
        bool hasTarget;
        std::string method; // a name for the log and the scene description
        std::function<void()> fn;
    };

    int Add(std::function<void()> fn, Object* target = nullptr, std::string method = {}) {
        int id = m_NextId++;
        m_Entries.push_back({id, Ref<Object>(target), target != nullptr, std::move(method), std::move(fn)});
        return id;
    }
    void Remove(int id) {
        std::erase_if(m_Entries, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { m_Entries.clear(); }
    bool Targets(const Object* target) const {
        for (const auto& e : m_Entries)
            if (e.hasTarget && e.target.Get() == target) return true;
        return false;
    }
    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const std::vector<Entry>& entries() const { return m_Entries; }

    void Invoke() const {
        std::vector<Entry> copy = m_Entries;
        for (const auto& e : copy) {
            if (e.hasTarget && !e.target) continue;
            if (e.fn) e.fn();
        }
    }

private:
    std::vector<Entry> m_Entries;
    int m_NextId = 1;
};

} // namespace eng
