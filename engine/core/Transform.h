#pragma once
// Position, rotation and scale of an object, relative to its parent. World values are derived
// on every read by walking up the parents (hierarchies here are a few levels deep).

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <string_view>

namespace eng {

class Transform : public Component {
public:
    Vector3 localPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vector3 p) { m_LocalPosition = p; }
    Quaternion localRotation() const { return m_LocalRotation; }
    void SetLocalRotation(Quaternion q) { m_LocalRotation = q; }
    Vector3 localScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 s) { m_LocalScale = s; }
    Vector3 localEulerAngles() const { return m_LocalRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { m_LocalRotation = Quaternion::Euler(deg); }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
    // Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    // Rotates by Euler angles about the object's own axes.
    void Rotate(Vector3 eulerDeg) { m_LocalRotation = m_LocalRotation * Quaternion::Euler(eulerDeg); }
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

    Transform* parent() const;
    // worldPositionStays keeps the world position, rotation and (approximately) scale.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // Finds a descendant by a path of child names ("Pivot/bg/text"); inactive ones included.
    Transform* Find(std::string_view path) const;
    Transform* root() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;

private:
    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale = Vector3::one();
};

} // namespace eng
