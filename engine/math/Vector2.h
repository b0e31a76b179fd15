/*
 * Two floats with exact per-component comparison and arithmetic that returns new vectors;
 * Distance, Normalized and ClampMagnitude all come down to SqrMagnitude and one square root.
 */
#pragma once
// Plain 2D vector: screen and UI positions (pixels or UI units), spin points on the cue ball.

#include <cmath>

namespace eng {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 right() { return {1, 0}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vector2&) const = default;

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // A length of 0.00001 or less gives zero instead of a division by almost nothing. (3, 4) has
    // length 5 and gives (0.6, 0.8).
    Vector2 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        // Pins t to 0..1, so the result stays between a and b: t = 1.5 gives the same as t = 1.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return a + (b - a) * t;
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        float sq = v.SqrMagnitude();
        // Comparing squares spares the root for a vector that is short enough already. (6, 8) with
        // maxLength 5: 100 > 25, so it is scaled by 5 / 10 to (3, 4).
        if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
        return v;
    }
};

constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

} // namespace eng
