/*
 * Answers a component's transform, name and tag queries from its GameObject, so m_GameObject must
 * be set before any of them is called.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace eng {

Transform* Component::transform() const {
    return m_GameObject->transform();
}
const std::string& Component::name() const {
    return m_GameObject->name();
}
const std::string& Component::tag() const {
    return m_GameObject->tag();
}
bool Component::CompareTag(std::string_view t) const {
    return m_GameObject->CompareTag(t);
}

} // namespace eng
