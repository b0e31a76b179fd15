/*
 * Stateless helpers for angles, vectors, object search and hashing; GetTwoVectors builds on
 * RecalculateVector3, and GetYRotFromVec360 on GetYRotFromVec.
 */
#include "game/util/DS_Tools.h"

#include "engine/core/Input.h"
#include "engine/math/DMath.h"

#include <openssl/evp.h>

#include <cmath>

using eng::Vector3;

float DS_Tools::GetMouseRotation(float Y) {
    // 100 snaps to 90 and gives 135, or 45 with the shift key; 350 snaps to 315 and wraps to 0.
    float r = std::trunc(Y / 45.0f) * 45.0f;
    r += eng::Input::GetKey(eng::KeyCode::RightShift) ? -45.0f : 45.0f;
    while (r < 0)
        r += 360.0f;
    while (r >= 360.0f)
        r -= 360.0f;
    return r;
}

float DS_Tools::GetBehind(Vector3 A, Vector3 B) {
    return Vector3::Dot(A, B);
}

float DS_Tools::GetYRotFromVec(Vector3 v1, Vector3 v2) {
    Vector3 d = v1 - v2;
    // x comes first, so a difference along +z gives 0 and one along +x gives 90.
    return eng::dmath::Atan2Deg(d.x, d.z);
}

float DS_Tools::GetYRotFromVec360(Vector3 v1, Vector3 v2) {
    float r = GetYRotFromVec(v1, v2);
    return r < 0 ? r + 360.0f : r;
}

Vector3 DS_Tools::GetAngle(float Angle) {
    return {-eng::dmath::SinDeg(Angle), 0, -eng::dmath::CosDeg(Angle)};
}

void DS_Tools::GetTwoVectors(Vector3 D, Vector3 N, std::array<Vector3, 2>& V, float Power) {
    Vector3 A = N * Vector3::Dot(D, N);
    // T is horizontal and at right angles to N. For a vertical N it is zero, so the part across
    // vanishes. Its sign does not matter, because B uses T twice.
    Vector3 T = Vector3::Cross(N, Vector3::up());
    Vector3 B = T * Vector3::Dot(D, T);
    RecalculateVector3(A, B, Power);
    V = {A, B};
}

void DS_Tools::RecalculateVector3(Vector3& A, Vector3& B, float Power) {
    float a = A.Magnitude();
    float b = B.Magnitude();
    // This is a / (a + b). Lengths 3 and 1 with Power 8 give w = 0.75, hence new lengths 6 and 2.
    // A zero A would divide by zero, so B then gets all the power.
    float w = a > 0 ? 1.0f / (b / a + 1.0f) : 0.0f;
    A = A.Normalized() * Power * w;
    B = B.Normalized() * Power * (1.0f - w);
}

void DS_Tools::ZeroFloat(float& Value, float Factor) {
    if (Value > 0)
        Value = Value - Factor < 0 ? 0 : Value - Factor;
    else if (Value < 0)
        Value = Value + Factor > 0 ? 0 : Value + Factor;
}

eng::GameObject* DS_Tools::Find(eng::GameObject* Parent, std::string_view Name) {
    // An inactive object ends the search of its whole branch, even if the name matches below it.
    if (!Parent || !Parent->activeInHierarchy()) return nullptr;
    if (Parent->name() == Name) return Parent;
    for (eng::GameObject* child : Parent->children())
        if (eng::GameObject* g = Find(child, Name)) return g;
    return nullptr;
}

std::string DS_Tools::MD5(std::string_view strToEncrypt) {
    if (strToEncrypt.empty()) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest returns 1 on success; a failure gives an empty string, just as empty input does.
    if (EVP_Digest(strToEncrypt.data(), strToEncrypt.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first, so the byte 0xA7 becomes "a7".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}
