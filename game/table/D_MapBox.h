#pragma once
// The dimensions of one table map: the playing area, the ball size, the spots and pockets and
// the shape of the eight-ball triangle. Table coordinates: origin at the table's centre, x
// along the length (head end at negative x), z across, y up, the playing surface at y = 0.

#include "engine/math/Random.h"
#include "engine/math/Vector3.h"
#include "game/base/Singletons.h"
#include "game/rules/GameType.h"

#include <array>
#include <vector>

class D_MapBox : public L_SingletonNULL<D_MapBox> {
public:
    GameType m_Type = GameType::NONE;              // the discipline and mode this map is for
    eng::Vector3 m_BoxSize{28.435f, 6.0f, 14.22f}; // X length, Y highest ball height, Z width
    float m_Radius = 0.615f;                       // the ball's DIAMETER: centres rest at m_Radius / 2
    float m_PocketRadius = 1;                      // within this of a pocket point a ball is at the pocket
    eng::Vector3 m_PocketOffset{1, 1, 1};          // per-axis factors of the four corner pocket points
    float m_CenterPocketOffsetZ = 0;               // the side pocket points beyond the long rails
    float m_GapX = 0.875f;                         // eight-ball triangle: row spacing, in ball diameters
    float m_GapZ = 1.01f;                          // and in-row spacing
    float m_XZ_Factor = 0.04f;                     // jitter of the triangle
    float m_XZ_Factor2 = 0.04f;                    // shaping of the third row

    eng::Vector3 GetHeadSpot() const;           // (-X/4, D/2, 0)
    eng::Vector3 GetFootSpot() const;           // (X/4, D/2, 0)
    eng::Vector3 GetFootSpot2() const;          // (3X/8, D/2, 0)
    eng::Vector3 GetCenterSpot() const;         // (0, D/2, 0)
    eng::Vector3 GetSideSpot(bool Right) const; // (-X/4, D/2, +-0.9789 Z/8), z negated when Right

    // The 16 eight-ball start positions: the triangle's 15 (rack order `order`, written as the
    // y of each entry), then the cue ball at the head spot with y = 16. Each call draws a new
    // jitter from `random`.
    std::vector<eng::Vector3> GetBall8Position(const std::array<int, 15>& order, eng::Random& random) const;
    // The same with a fresh rack order and this map's own generator.
    std::vector<eng::Vector3> GetBall8Position();
    // The 6 pocket points: corners 0, 2, 3, 5 and sides 1, 4.
    std::array<eng::Vector3, 6> GetPocketPos() const;

    void Awake() override;

    // Jitter and rack orders of GetBall8Position(); seeded from the clock at creation.
    eng::Random m_Random;
};
