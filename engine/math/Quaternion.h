#pragma once
// Rotation as a unit quaternion. Euler angles are degrees, applied z, then x, then y
// (roll, pitch, yaw), the convention the game's headings assume: Euler(0, h, 0) turns +z
// towards +x by h degrees, so a heading h points along (sin h, 0, cos h).

#include "engine/math/Vector3.h"

namespace eng {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    constexpr Quaternion operator*(const Quaternion& r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }
    // Rotates a vector.
    constexpr Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w (q × v) + 2 q × (q × v)
        Vector3 q{x, y, z};
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    constexpr bool operator==(const Quaternion&) const = default;

    constexpr Quaternion Conjugate() const { return {-x, -y, -z, w}; }
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static constexpr Quaternion Inverse(const Quaternion& q) {
        float n = Dot(q, q);
        return n > 0 ? Quaternion{-q.x / n, -q.y / n, -q.z / n, q.w / n} : identity();
    }
    Quaternion Normalized() const;

    // The functions below use the engine's own deterministic trigonometry (Quaternion.cpp).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    // Euler angles in degrees, each in [0, 360).
    Vector3 EulerAngles() const;
    static Quaternion AngleAxis(float angleDeg, Vector3 axis);
    // Rotation that turns +z to `forward` with +y as close to `upwards` as possible; a zero
    // forward gives the identity.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    // Angle in degrees between two rotations, 0 to 180.
    static float Angle(const Quaternion& a, const Quaternion& b);
};

} // namespace eng
