/*
 * Finds listed components by exact class, and on creation records each listed object's active
 * state before waking it; destruction writes the recorded states back. Entry i of m_ActiveList
 * belongs to entry i of m_List, and a registry that finds itself a duplicate touches neither list.
 */
#include "game/menus/DS_ObjectManager.h"

#include "engine/core/GameObject.h"

#include <typeindex>

eng::Component* DS_ObjectManager::GetItem(const std::type_info& type) const {
    for (const auto& ref : m_List)
        if (eng::Component* c = ref.Get(); c && std::type_index(typeid(*c)) == std::type_index(type))
            return c;
    return nullptr;
}

void DS_ObjectManager::Awake() {
    if (IsDuplicate()) {
        m_WillDestroy = true;
        return;
    }
    L_SingletonNULL::Awake();
    m_ActiveList.clear();
    for (const auto& ref : m_List) {
        eng::Component* c = ref.Get();
        // An empty reference also gets an entry, false, so the indexes stay in step with m_List.
        m_ActiveList.push_back(c && c->gameObject()->activeSelf());
        // Waking the object runs its creation handler: a popup registers and hides itself.
        if (c && !c->gameObject()->activeSelf()) c->gameObject()->SetActive(true);
    }
}

void DS_ObjectManager::OnDestroy() {
    // Entries added to m_List after Awake have no recorded state; the second bound leaves them
    // alone.
    if (!m_WillDestroy)
        for (size_t i = 0; i < m_List.size() && i < m_ActiveList.size(); ++i)
            if (eng::Component* c = m_List[i].Get(); c && !c->destroyRequested())
                c->gameObject()->SetActive(m_ActiveList[i]);
    L_SingletonNULL::OnDestroy();
}
