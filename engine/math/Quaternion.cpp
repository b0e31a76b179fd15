// Rotations built from angles and directions. All angles go through the engine's own
// trigonometry (DMath.h), so cameras, the cue and replays turn the same everywhere.

#include "engine/math/Quaternion.h"

#include "engine/math/DMath.h"

#include <cmath>

namespace eng {
namespace {

// A rotation matrix, mRC = row R, column C.
struct Matrix3 {
    float m00, m01, m02, m10, m11, m12, m20, m21, m22;
};

// The rotation of an orthonormal matrix, taking the root of its largest diagonal term so
// that nothing is divided by a small number.
Quaternion FromMatrix(const Matrix3& m) {
    const float trace = m.m00 + m.m11 + m.m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q = {(m.m21 - m.m12) / s, (m.m02 - m.m20) / s, (m.m10 - m.m01) / s, 0.25f * s};
    } else if (m.m00 >= m.m11 && m.m00 >= m.m22) {
        const float s = 2.0f * std::sqrt(1.0f + m.m00 - m.m11 - m.m22);
        q = {0.25f * s, (m.m01 + m.m10) / s, (m.m02 + m.m20) / s, (m.m21 - m.m12) / s};
    } else if (m.m11 >= m.m22) {
        const float s = 2.0f * std::sqrt(1.0f + m.m11 - m.m00 - m.m22);
        q = {(m.m01 + m.m10) / s, 0.25f * s, (m.m12 + m.m21) / s, (m.m02 - m.m20) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m.m22 - m.m00 - m.m11);
        q = {(m.m02 + m.m20) / s, (m.m12 + m.m21) / s, 0.25f * s, (m.m10 - m.m01) / s};
    }
    return q.Normalized();
}

// An angle in degrees brought into [0, 360).
float Wrap360(float deg) {
    if (deg < 0.0f) deg += 360.0f;
    if (deg >= 360.0f) deg -= 360.0f; // also -tiny + 360, which rounds to 360
    return deg;
}

// Rotation by `angleDeg` about a unit axis.
Quaternion AboutUnitAxis(float angleDeg, Vector3 axis) {
    float s, c;
    dmath::SinCosDeg(angleDeg * 0.5f, s, c);
    return {axis.x * s, axis.y * s, axis.z * s, c};
}

Quaternion Scaled(const Quaternion& q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}

Quaternion Sum(const Quaternion& a, const Quaternion& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

// Component-wise interpolation, normalised: close enough to the great arc for nearby rotations.
Quaternion NormalizedLerp(const Quaternion& a, const Quaternion& b, float t) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
}

} // namespace

Quaternion Quaternion::Normalized() const {
    const float n = std::sqrt(Dot(*this, *this));
    if (n < 1e-15f) return identity(); // no direction to keep
    return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied z first, then x, then y: the rightmost factor acts first.
    return AboutUnitAxis(yDeg, Vector3::up()) * AboutUnitAxis(xDeg, Vector3::right()) *
           AboutUnitAxis(zDeg, Vector3::forward());
}

Vector3 Quaternion::EulerAngles() const {
    // For R = Ry(b) Rx(a) Rz(c): m12 = -sin a, (m02, m22) = cos a (sin b, cos b),
    // (m10, m11) = cos a (sin c, cos c). The entries are formed in double (products of floats
    // are exact there), so they keep their precision when cos a is small, near a pitch of
    // +-90 degrees.
    const double qx = x, qy = y, qz = z, qw = w;
    const double n = qx * qx + qy * qy + qz * qz + qw * qw;
    if (!(n > 0.0)) return Vector3::zero();
    const double s = 2.0 / n;
    const double m12 = s * (qy * qz - qw * qx);
    const double m02 = s * (qx * qz + qw * qy), m22 = 1.0 - s * (qx * qx + qy * qy);
    const double m10 = s * (qx * qy + qw * qz), m11 = 1.0 - s * (qx * qx + qz * qz);
    const double m20 = s * (qx * qz - qw * qy), m00 = 1.0 - s * (qy * qy + qz * qz);
    const double cosX = std::sqrt(m10 * m10 + m11 * m11);
    // atan2 does not care about scale: dividing by cos a first keeps float arguments exact.
    auto atan2Deg = [](double sy, double sx, double scale) {
        return dmath::Atan2Deg(static_cast<float>(sy / scale), static_cast<float>(sx / scale));
    };
    const float xDeg = dmath::Atan2Deg(static_cast<float>(-m12), static_cast<float>(cosX));
    float yDeg;
    float zDeg;
    // At a pitch of +-90 degrees y and z turn about the same axis: all of it goes into y.
    if (cosX > 1e-9) {
        yDeg = atan2Deg(m02, m22, cosX);
        zDeg = atan2Deg(m10, m11, cosX);
    } else {
        yDeg = atan2Deg(-m20, m00, 1.0);
        zDeg = 0.0f;
    }
    return {Wrap360(xDeg), Wrap360(yDeg), Wrap360(zDeg)};
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    const float length = axis.Magnitude();
    if (length < 1e-15f) return identity();
    return AboutUnitAxis(angleDeg, axis / length);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    const Vector3 f = forward.Normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 right = Vector3::Cross(upwards, f);
    const float rightLength = right.Magnitude();
    // Looking along `upwards` (or with no up at all) leaves the roll open: take the
    // shortest turn from +z instead.
    if (rightLength < 1e-6f) return FromToRotation(Vector3::forward(), f);
    right /= rightLength;
    const Vector3 up = Vector3::Cross(f, right);
    // Columns: where x, y and z go.
    return FromMatrix({right.x, up.x, f.x, right.y, up.y, f.y, right.z, up.z, f.z});
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    const Vector3 axis = Vector3::Cross(a, b);
    const float sine = axis.Magnitude();
    const float cosine = Vector3::Dot(a, b);
    if (sine > 1e-6f) return AboutUnitAxis(dmath::Atan2Deg(sine, cosine), axis / sine);
    if (cosine > 0.0f) return identity();
    // Opposite directions: half a turn about any axis perpendicular to `from`.
    Vector3 perpendicular = Vector3::Cross(a, Vector3::right());
    if (perpendicular.SqrMagnitude() < 1e-6f) perpendicular = Vector3::Cross(a, Vector3::up());
    return AboutUnitAxis(180.0f, perpendicular.Normalized());
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation; turn towards whichever is nearer.
    float cosine = Dot(a, b);
    Quaternion target = b;
    if (cosine < 0.0f) {
        cosine = -cosine;
        target = Scaled(b, -1.0f);
    }
    // Nearly equal rotations: sin(theta) is too small to divide by.
    if (cosine > 0.9995f) return NormalizedLerp(a, target, t);
    const float theta = dmath::Acos(cosine);
    const float sine = dmath::Sin(theta);
    const float wa = dmath::Sin((1.0f - t) * theta) / sine;
    const float wb = dmath::Sin(t * theta) / sine;
    return Sum(Scaled(a, wa), Scaled(target, wb));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return NormalizedLerp(a, Dot(a, b) < 0.0f ? Scaled(b, -1.0f) : b, t);
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || maxDegreesDelta >= angle) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // Twice the half-angle of the rotation from a to b; atan2 keeps small angles exact where
    // an arccosine of the dot product would round them to 0.
    const Quaternion r = a.Conjugate() * b;
    const float vector = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * dmath::Atan2Deg(vector, r.w < 0.0f ? -r.w : r.w);
}

} // namespace eng
