#pragma once
// Plain 3D vector of table units (0.1 m). y is up; the playing surface is y = 0.
// Only + - * / and sqrt are used, so results are the same bits everywhere (see README).

#include <cmath>

namespace eng {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // Exact comparison of the components (not the engine's approximate equality).
    constexpr bool operator==(const Vector3&) const = default;

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector; a vector no longer than 0.00001 has no direction and gives zero.
    Vector3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    void Normalize() { *this = Normalized(); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
    }
    static constexpr Vector3 Project(Vector3 v, Vector3 onNormal) {
        float d = Dot(onNormal, onNormal);
        return d < 1e-15f ? zero() : onNormal * (Dot(v, onNormal) / d);
    }
    static constexpr Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
        return v - Project(v, planeNormal);
    }
    // Reflection of `direction` off a plane with unit normal `normal`.
    static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        float sq = v.SqrMagnitude();
        if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
        return v;
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.Magnitude();
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    // Unsigned angle in degrees, 0 to 180. Vectors whose lengths multiply to less than 1e-15
    // have no angle between them: 0. (Defined in Angles.cpp, with our own acos.)
    static float Angle(Vector3 from, Vector3 to);
    // Signed angle about `axis`, -180 to 180.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

} // namespace eng
