#pragma once
// The popup registry of a scene: it lists one component of every popup (and of anything
// else that must be found while its object is inactive). At creation it wakes every listed
// object, so each popup registers itself and hides again; when the registry goes, every
// listed object gets back the active state it was authored with.

#include "engine/core/Component.h"
#include "game/base/Singletons.h"

#include <typeinfo>
#include <vector>

class DS_ObjectManager : public L_SingletonNULL<DS_ObjectManager> {
public:
    std::vector<eng::Ref<eng::Component>> m_List; // set in the scene
    std::vector<bool> m_ActiveList;               // the authored active state of each entry

    // The first listed component whose exact class is `type`; none when absent.
    eng::Component* GetItem(const std::type_info& type) const;

    void Awake() override;
    void OnDestroy() override;
};
