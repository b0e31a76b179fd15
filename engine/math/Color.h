#pragma once
// Colours: `Color` with float channels 0..1 (materials, UI tints, tweens) and `Color32` with
// byte channels (textures, pixels read back in tests). Alpha 1 is opaque.

#include <cstdint>

namespace eng {

struct Color32;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; } // fully transparent

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; } // tinting
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color LerpUnclamped(Color from, Color to, float t) { return from + (to - from) * t; }
    static constexpr Color Lerp(Color from, Color to, float t) {
        return LerpUnclamped(from, to, t < 0 ? 0 : (t > 1 ? 1 : t));
    }

    // The same colour with another alpha (fading a label keeps its colour).
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    constexpr Color32 ToColor32() const;
};

constexpr Color operator*(float s, Color c) {
    return c * s;
}

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color32&) const = default;

    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

namespace detail {
// A channel 0..1 to 0..255, clamped and rounded to nearest (NaN gives 0).
constexpr std::uint8_t ChannelToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}
} // namespace detail

constexpr Color32 Color::ToColor32() const {
    return {detail::ChannelToByte(r), detail::ChannelToByte(g), detail::ChannelToByte(b),
            detail::ChannelToByte(a)};
}

} // namespace eng
