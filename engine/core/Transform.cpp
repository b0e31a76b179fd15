/*
 * Stores position, rotation and scale relative to the parent and derives world values by walking
 * up the parents at each call. No world value is cached, so moving a parent needs no update of its
 * children, but reads cost more the deeper the object sits. The links themselves live in the
 * GameObjects, and SetParent has the World change them.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace eng {

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent();
    return p ? p->transform() : nullptr;
}

Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

void Transform::SetPosition(Vector3 pos) {
    Transform* p = parent();
    m_LocalPosition = p ? p->InverseTransformPoint(pos) : pos;
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::SetRotation(Quaternion q) {
    Transform* p = parent();
    // World rotation is parent * local, so the local one is the parent's inverse applied on the
    // left.
    m_LocalRotation = p ? Quaternion::Inverse(p->rotation()) * q : q;
}

Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    // Multiplies axis by axis and ignores rotation, so it is only approximate below a rotated
    // parent with uneven scale.
    return p ? Vector3::Scale(p->lossyScale(), m_LocalScale) : m_LocalScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move: with position x = 10, scale 2 and no rotation, local x = 1
    // becomes 12.
    Vector3 inParent = m_LocalPosition + m_LocalRotation * Vector3::Scale(m_LocalScale, local);
    Transform* p = parent();
    return p ? p->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* p = parent();
    // Undoes TransformPoint in reverse, outermost parent first: 12 - 10 = 2, then 2 / 2 = 1.
    Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
    Vector3 v = Quaternion::Inverse(m_LocalRotation) * (inParent - m_LocalPosition);
    // A zero scale flattens its axis and has no inverse, so that coordinate reads 0 instead of
    // infinity.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(v.x, m_LocalScale.x), safeDiv(v.y, m_LocalScale.y), safeDiv(v.z, m_LocalScale.z)};
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (d.SqrMagnitude() == 0) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = gameObject();
    GameObject* target = newParent ? newParent->gameObject() : nullptr;
    if (target == self->parent()) return;
    // The walk starts at newParent itself, so parenting to oneself is refused too. A cycle would
    // make every walk up the parents endless.
    for (const Transform* t = newParent; t; t = t->parent())
        if (t == this) return; // a parent cannot move below its own child
    // World values must be read before Reparent, because they are computed through the old parent.
    Vector3 pos = position();
    Quaternion rot = rotation();
    Vector3 scale = lossyScale();
    self->world().Reparent(self, target);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 2 gives local 3; under a zero parent scale the
        // world value is kept as it is.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        m_LocalScale = {safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)};
    }
}

int Transform::childCount() const {
    return static_cast<int>(gameObject()->children().size());
}

Transform* Transform::GetChild(int index) const {
    const auto& c = gameObject()->children();
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return c[static_cast<size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* g = gameObject()->Find(path);
    return g ? g->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent())
        t = t->parent();
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    GameObject* p = gameObject()->parent();
    if (!p) return 0;
    const auto& c = p->children();
    return static_cast<int>(std::find(c.begin(), c.end(), gameObject()) - c.begin());
}

void Transform::SetSiblingIndex(int index) {
    GameObject* p = gameObject()->parent();
    if (!p) return;
    auto& c = p->m_Children;
    // The object is taken out before clamping, so index is its final place: in A, B, C, moving A
    // to 1 gives B, A, C.
    c.erase(std::find(c.begin(), c.end(), gameObject()));
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, gameObject());
}

void Transform::SetAsLastSibling() {
    // Any index past the end is clamped to the end of the list.
    SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform* other) const {
    // Starts at this transform, so it counts as a child of itself; a null other gives false.
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

} // namespace eng
