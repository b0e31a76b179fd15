/*
 * Works out the spots, the pocket points and the eight-ball start layout of a table from its
 * dimensions. The spots and pockets are computed anew on each call, so a change of the box or ball
 * size shows at once. Awake seeds the generator behind the random layouts and passes the map's
 * type on to the loader of its own scene.
 */
#include "game/table/D_MapBox.h"

#include "game/online/records/U_GameType.h"
#include "game/table/U_MapBaseLoader.h"

#include <chrono>

using namespace eng;

Vector3 D_MapBox::GetHeadSpot() const {
    return {-m_BoxSize.x / 4, m_Radius * 0.5f, 0};
}
Vector3 D_MapBox::GetFootSpot() const {
    return {m_BoxSize.x / 4, m_Radius * 0.5f, 0};
}
Vector3 D_MapBox::GetFootSpot2() const {
    return {3 * m_BoxSize.x / 8, m_Radius * 0.5f, 0};
}
Vector3 D_MapBox::GetCenterSpot() const {
    return {0, m_Radius * 0.5f, 0};
}
Vector3 D_MapBox::GetSideSpot(bool Right) const {
    const float z = 0.9789f * m_BoxSize.z / 8;
    return {-m_BoxSize.x / 4, m_Radius * 0.5f, Right ? -z : z};
}

std::vector<Vector3> D_MapBox::GetBall8Position(const std::array<int, 15>& order, Random& random) const {
    const float X = m_BoxSize.x, D = m_Radius;
    std::vector<Vector3> pos(16);
    pos[0] = {X / 4, D * 0.5f, 0};
    int i = 1;
    for (int k = 2; k <= 5; ++k) {
        // With the default sizes the second row lies 0.615 * 0.875 = 0.538 behind the foot spot,
        // its two balls at z = -0.311 and +0.311. Rows of 2 to 5 balls fill entries 1 to 14.
        const float x = X / 4 + static_cast<float>(k - 1) * D * m_GapX;
        for (int j = 0; j < k; ++j, ++i)
            pos[static_cast<size_t>(i)] = {
                x, D * 0.5f, (static_cast<float>(j) - static_cast<float>(k - 1) / 2) * D * m_GapZ};
    }
    // The height is given up here to carry the rack number, so a caller must read y and then
    // replace it before using the entry as a position.
    for (size_t e = 0; e < 15; ++e)
        pos[e].y = static_cast<float>(order[e]);
    pos[15] = {-X / 4, 16.0f, 0};
    for (size_t e = 0; e < 15; ++e)
        pos[e].x -= m_GapX * random.Range(0.0f, m_XZ_Factor);
    // Entries 3 to 5 are the third row: its middle ball moves towards the head end and the outer
    // two away from it, by 0.875 * 0.04 = 0.035 with the defaults.
    pos[4].x -= m_GapX * m_XZ_Factor2;
    pos[3].x += m_GapX * m_XZ_Factor2;
    pos[5].x += m_GapX * m_XZ_Factor2;
    return pos;
}

std::vector<Vector3> D_MapBox::GetBall8Position() {
    return GetBall8Position(U_GameType::GetBall8Numbers(m_Random.NextUInt32()), m_Random);
}

std::array<Vector3, 6> D_MapBox::GetPocketPos() const {
    const float X = m_BoxSize.x, Z = m_BoxSize.z;
    std::array<Vector3, 6> p{};
    p[0] = {-X / 2, 0, Z / 2};
    p[2] = {X / 2, 0, Z / 2};
    p[3] = {-X / 2, 0, -Z / 2};
    p[5] = {X / 2, 0, -Z / 2};
    for (Vector3& v : p)
        v = Vector3::Scale(v, m_PocketOffset);
    // The side points are set after the scaling, so m_PocketOffset doesn't apply to them.
    p[1] = {0, 0, Z / 2 + m_CenterPocketOffsetZ};
    p[4] = {0, 0, -Z / 2 - m_CenterPocketOffsetZ};
    return p;
}

void D_MapBox::Awake() {
    // A second map leaves before the base Awake and before it could change the loader's type.
    if (IsDuplicate()) {
        m_WillDestroy = true;
        return;
    }
    L_SingletonNULL<D_MapBox>::Awake();
    // The low 32 bits of the clock in 100-ns ticks: a new triangle each game.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    m_Random.Seed(static_cast<std::uint32_t>(ticks));
    for (GameObject* g : gameObject()->world().RootObjects())
        if (auto* loader = g->GetComponentInChildren<U_MapBaseLoader>()) {
            if (g->scene() != gameObject()->scene()) continue;
            loader->m_Type = m_Type;
            break;
        }
}
