#pragma once
// A pocket below a hole of the bed: an upright round wall, open at the top (at the object's
// height, the bed's) and closed by a floor `depth` below. Balls inside touch its wall and its
// floor - both at once when a ball lies in the corner, which gives one report with two contact
// points. Above the bed the wall may go on for `wallHeight` as the pocket's back, open over the
// mouth (the sector within `mouthHalfAngle` degrees of `mouthDirection`, in x and z), so a ball
// enters from the table and meets the back. Casts see the wall below the bed only.

#include "engine/math/Vector2.h"
#include "engine/physics/Collider.h"

namespace eng {

class CupCollider final : public Collider {
public:
    struct Desc {
        float radius = 0.5f;  // inner radius of the wall
        float depth = 1;      // from the top (the object's height) down to the floor
        float wallHeight = 0; // of the back above the top
        eng::Vector2 mouthDirection{};
        float mouthHalfAngle = 0; // degrees; 0: no mouth (the back goes all round)
        std::shared_ptr<PhysicsMaterial> material{};
    };

    CupCollider() : Collider(Shape::Cup) {}
    explicit CupCollider(const Desc& d)
        : Collider(Shape::Cup), m_Radius(d.radius), m_Depth(d.depth), m_WallHeight(d.wallHeight),
          m_MouthDirection(d.mouthDirection), m_MouthHalfAngle(d.mouthHalfAngle) {
        SetSharedMaterial(d.material);
    }

    float radius() const { return m_Radius; }
    void SetRadius(float r) {
        m_Radius = r;
        MarkDirty();
    }
    float depth() const { return m_Depth; }
    void SetDepth(float d) {
        m_Depth = d;
        MarkDirty();
    }
    float wallHeight() const { return m_WallHeight; }
    eng::Vector2 mouthDirection() const { return m_MouthDirection; }
    float mouthHalfAngle() const { return m_MouthHalfAngle; }

private:
    float m_Radius = 0.5f;
    float m_Depth = 1;
    float m_WallHeight = 0;
    eng::Vector2 m_MouthDirection;
    float m_MouthHalfAngle = 0;
};

} // namespace eng
