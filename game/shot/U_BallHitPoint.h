#pragma once
// The aiming guide. It predicts what the cue ball will touch first along the current aim (a
// sphere cast of the ball's size from the cue ball's centre) and draws it: a line from the cue
// ball to a ghost ball at the contact position and, on the eight-ball table, the two short paths
// of the cue ball and the object ball after the contact. It also gives the contact's thickness
// (the HUD shows it) and the predicted first contact that the stroke records and the contact
// solver uses. It sits on a child of the cue, so its position is the cue ball's centre.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Material.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"
#include "game/shot/FirstContact.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace eng {
class PhysicsWorld;
}

class U_BallHitPoint : public L_SingletonNULL<U_BallHitPoint> {
public:
    // A drawn line: its object (shown or hidden), its two ends in world space, and the scale of
    // its repeating texture.
    struct LINE {
        eng::Ref<eng::GameObject> m_Object;
        eng::Vector3 m_Start, m_End;
        eng::Vector2 m_TextureScale{1, 1};
        bool m_UseWorldSpace = false;
        void SetActive(bool on) const {
            if (m_Object) m_Object->SetActive(on);
        }
        bool IsActive() const { return m_Object && m_Object->activeSelf(); }
    };

    eng::Ref<eng::Transform> m_TopPoint;              // the ghost ball
    LINE m_TopLine;                                   // cue ball to ghost ball
    LINE m_TopLineThis;                               // the cue ball's path after the contact (eight-ball)
    LINE m_TopLineOther;                              // the object ball's path (eight-ball)
    std::shared_ptr<eng::Material> m_TopLineMaterial; // the aiming line's own copy
    std::shared_ptr<eng::Material> m_TopLineSharedMaterial; // what the scene gave the aiming line
    std::vector<eng::RaycastHit> m_Hits;
    int m_IdxHit = -1;                               // the chosen hit, -1 for no usable contact
    float m_Rate = 1;                                // texture repeats per unit of line length
    eng::Vector3 m_HitPoint;                         // the ghost ball's centre
    float m_LastY = 1000;                            // the cue's local yaw at the last cast
    eng::Vector3 m_LastPos;                          // the cue's local position at the last cast
    float m_Thickness = 1000;                        // 1000: no ball ahead; else signed, -1..1 (0 full ball)
    int m_BallType = 0;                              // number of the ball last met first
    float m_LimitX = 13.91f, m_LimitZ = 6.8025f;     // where a ball centre can lie
    float m_LineLength = 3;                          // length of the eight-ball path lines
    std::shared_ptr<eng::Material> m_CircleMaterial; // the ghost ball's look
    std::array<std::shared_ptr<eng::Texture>, 2> m_Circles; // 0 normal, 1 a ball not to hit first
    float m_BallSize = 1;                                   // multiplier of the cast radius
    unsigned m_Mask = eng::kAllLayers;                      // layers the cast sees

    // Refreshes the guide now, or hides it and refreshes it Delay seconds later.
    void UpdateHit(float Delay);
    // The chosen hit, or an empty one (no collider, zero point and normal).
    eng::RaycastHit GetRaycastHit() const;
    // How many casts the guide has made (an unchanged aim makes none).
    int castCount() const { return m_CastCount; }

    // The guide's prediction as a function of the table, for the guide and for a stroke played
    // without one (the shot simulator): a sphere cast of the ball's size along the heading, a
    // hair thinner when the cue ball already touches something, and the first hit that faces
    // the cast and is neither the cue ball, the bed nor an overlap at the start.
    struct Cast {
        eng::Vector3 origin;    // the cue ball's centre, kept inside the table's box
        float radius = 0;       // the ball radius × the guide's size factor
        float thinRadius = 0;   // the ball radius × 0.99
        eng::Vector3 direction; // along the heading
        unsigned mask = eng::kAllLayers;
        std::string_view cueBallName; // the cue ball's object name
    };
    // The cast for a cue ball centre and a heading on the current table.
    static Cast CastFrom(eng::Vector3 CueBallCentre, float Heading, std::string_view CueBallName,
                         float BallSize = 1, unsigned Mask = eng::kAllLayers);
    // The index into Hits of the predicted first contact, -1 for none.
    static int CastFirstContact(eng::PhysicsWorld& Physics, const Cast& C,
                                std::vector<eng::RaycastHit>& Hits);
    // The stroke's record of a hit (an empty hit gives ball 0, zero normal and point).
    static FirstContact ToFirstContact(const eng::RaycastHit& Hit);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    eng::Task IE_UpdateHit(float Delay);
    void ProcUpdateHit();
    bool GetHits();
    eng::Vector3 GetBestPos() const;
    void GetTickness();
    bool GetLeftRight();
    float GetBallSize() const;
    eng::Vector3 GetDir() const;
    void SetVisible(bool visible);
    void UpdateLimits();

    int m_CastCount = 0;
};
