#pragma once
// Small tools used across the game: vector and angle functions for the table (angles in
// degrees, y up; headings are atan2(x, z)), the split of a contact direction that the contact
// solver uses, a depth-first find by name, and MD5. All vector arithmetic is single precision
// through the engine's deterministic trigonometry, so the simulation may call it.

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Sprite.h"
#include "game/base/Singletons.h"

#include <array>
#include <string>
#include <string_view>

class DS_Tools : public L_Singleton<DS_Tools> {
public:
    // Scene objects of the UI (set by the scene that has a UI).
    eng::Ref<eng::GameObject> m_UICamera; // the UI camera
    eng::Ref<eng::GameObject> m_GameZone; // the UI object over the table that takes table touches
    eng::Ref<eng::GameObject> m_UIRoot;   // the UI root above the UI camera

    // Y snapped toward zero to a multiple of 45, then one 45° step further (back while the
    // right shift key is held), in [0, 360).
    static float GetMouseRotation(float Y);
    // A·B: negative when B points behind A.
    static float GetBehind(eng::Vector3 A, eng::Vector3 B);
    // Heading of v1 − v2 about y: atan2(Δx, Δz) in degrees, −180..180; the 360 form is 0..360.
    static float GetYRotFromVec(eng::Vector3 v1, eng::Vector3 v2);
    static float GetYRotFromVec360(eng::Vector3 v1, eng::Vector3 v2);
    // (0, 0, −1) turned by Angle degrees about y: (−sin Angle, 0, −cos Angle).
    static eng::Vector3 GetAngle(float Angle);
    // Splits D at a contact of normal N into its part along N and its horizontal part across
    // N, and shares `Power` out between them in proportion to their lengths: V = [along, across].
    static void GetTwoVectors(eng::Vector3 D, eng::Vector3 N, std::array<eng::Vector3, 2>& V, float Power);
    // Keeps the directions of A and B and gives them lengths Power·w and Power·(1 − w), with
    // w = |A| / (|A| + |B|) (0 when A is zero). A vector of length 1e-5 or less has no direction.
    static void RecalculateVector3(eng::Vector3& A, eng::Vector3& B, float Power);
    // Moves Value toward 0 by Factor, stopping at 0.
    static void ZeroFloat(float& Value, float Factor);
    // The first active object at or below Parent (depth first, Parent itself first) named Name.
    static eng::GameObject* Find(eng::GameObject* Parent, std::string_view Name);
    // 32 lower-case hexadecimal digits of the MD5 of the UTF-8 bytes; empty for an empty string.
    static std::string MD5(std::string_view strToEncrypt);

    // ---- UI functions (definitions in DS_Tools_UI.cpp) ----
    // A world point seen through the UI camera, in screen pixels (z: distance in front).
    static eng::Vector3 GetUIWorldToScreenPoint(eng::Vector3 Pos);
    // Whether the UI object under the touch now is the game zone (the table area).
    static bool IsGameZone();
    // The sprite at its own proportions, Value wide (its current width when Value <= 0),
    // with the aspect ratio locked to the width; SetBasedOnHeight locks it to the height.
    static void SetBasedOnWidth(eng::Sprite* Obj, float Value);
    static void SetBasedOnHeight(eng::Sprite* Obj, float Value);
    // UI units per screen pixel: manual height ÷ screen height when the root fits the
    // height, else manual width ÷ screen width.
    float ScreenRate();
    // The root's manual height when it fits the height, else its manual width.
    float ScreenWidthHeight();
};
