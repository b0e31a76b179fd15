#include "game/bot/ShotChooser.h"

#include "engine/math/DMath.h"

#include <cassert>
#include <cmath>

namespace bot {
namespace {

const TableBall* Find(const TableView& t, int number) {
    for (const TableBall& b : t.balls)
        if (b.number == number) return &b;
    return nullptr;
}

// Degrees, 0 along +z and 90 along +x, in [0, 360).
float HeadingOf(eng::Vector2 from, eng::Vector2 to) {
    const float dx = to.x - from.x, dz = to.y - from.y;
    float deg = std::atan2(dx, dz) * 57.29577951308232f;
    if (deg < 0) deg += 360;
    if (deg >= 360) deg -= 360;
    return deg;
}

float Length(eng::Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

bool IsSolid(int n) {
    return n >= 1 && n <= 7;
}
bool IsStripe(int n) {
    return n >= 9 && n <= 15;
}

} // namespace

std::vector<TableBall> LegalTargets(const TableView& t) {
    std::vector<TableBall> out;
    if (t.discipline != Discipline::Ball8) {
        for (const TableBall& b : t.balls)
            if (b.onTable && b.number != t.cueBall &&
                (t.discipline == Discipline::Cushion3 || b.number == 20 || b.number == 30))
                out.push_back(b);
        return out;
    }
    bool groupLeft = false;
    for (const TableBall& b : t.balls) {
        if (!b.onTable || b.number == ball8::kCueBall || b.number == ball8::kEight) continue;
        const bool mine = t.group == ball8::BALL_GROUP::OPEN ||
                          (t.group == ball8::BALL_GROUP::SOLIDS ? IsSolid(b.number) : IsStripe(b.number));
        if (!mine) continue;
        groupLeft = true;
        out.push_back(b);
    }
    if (!groupLeft)
        if (const TableBall* eight = Find(t, ball8::kEight); eight && eight->onTable) out.push_back(*eight);
    return out;
}

Stroke RandomStroke(const TableView& t, eng::Random& random) {
    Stroke st;
    st.spin = {random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f)};
    st.cutFollow = random.Range(0.3f, 0.7f);
    st.power = random.Range(0.35f, 0.9f);
    const TableBall* cue = Find(t, t.cueBall);
    if (!cue || !cue->onTable) return st;
    const eng::Vector2 c = cue->at;

    if (t.discipline == Discipline::Ball8 && t.breakShot) {
        st.angle = HeadingOf(c, t.footSpot) + random.Range(-0.5f, 0.5f);
        st.power = random.Range(0.85f, 1.0f);
        st.spin = {0, random.Range(-0.1f, 0.1f)};
        return st;
    }
    const std::vector<TableBall> targets = LegalTargets(t);
    if (targets.empty()) {
        st.angle = random.Range(0.0f, 360.0f);
        return st;
    }
    const TableBall& target = targets[static_cast<size_t>(random.Range(0, static_cast<int>(targets.size())))];
    if (t.discipline == Discipline::Ball8) {
        // The ghost ball that sends the target into a pocket, the pocket drawn among those with a
        // cut the cue ball can make (the straightest when none).
        std::vector<eng::Vector2> ghosts;
        eng::Vector2 straightest = target.at;
        float bestCut = -2;
        for (eng::Vector2 pocket : t.pockets) {
            eng::Vector2 toPocket{pocket.x - target.at.x, pocket.y - target.at.y};
            const float len = Length(toPocket);
            if (len <= 0) continue;
            toPocket = {toPocket.x / len, toPocket.y / len};
            const eng::Vector2 ghost{target.at.x - toPocket.x * t.ballDiameter,
                                     target.at.y - toPocket.y * t.ballDiameter};
            eng::Vector2 toGhost{ghost.x - c.x, ghost.y - c.y};
            const float g = Length(toGhost);
            if (g <= 0) continue;
            const float cut = (toGhost.x * toPocket.x + toGhost.y * toPocket.y) / g; // 1: straight in
            if (cut > 0.3f) ghosts.push_back(ghost);
            if (cut > bestCut) {
                bestCut = cut;
                straightest = ghost;
            }
        }
        const eng::Vector2 aim =
            ghosts.empty() ? straightest
                           : ghosts[static_cast<size_t>(random.Range(0, static_cast<int>(ghosts.size())))];
        st.angle = HeadingOf(c, aim) + random.Range(-0.4f, 0.4f);
        st.power = random.Range(0.3f, 0.7f);
        st.spin = {random.Range(-0.3f, 0.3f), random.Range(-0.3f, 0.3f)};
    } else {
        // Carom: at the object ball, between a full hit and a fine cut on either side.
        const float dist = Length({target.at.x - c.x, target.at.y - c.y});
        const float offset = random.Range(-0.95f, 0.95f) * t.ballDiameter;
        st.angle = HeadingOf(c, target.at) + (dist > 0 ? eng::dmath::AtanDeg(offset / dist) : 0);
    }
    if (st.angle >= 360) st.angle -= 360;
    if (st.angle < 0) st.angle += 360;
    return st;
}

Stroke ChooseStroke(const TableView& t, eng::Random& random, const Judge& judge, int budget) {
    Stroke best = RandomStroke(t, random);
    if (!judge) return best;
    assert(budget >= 1);
    Trial bestTrial = judge(best);
    for (int i = 1; i < budget && !bestTrial.good; ++i) {
        const Stroke s = RandomStroke(t, random);
        const Trial trial = judge(s);
        if (trial.good || trial.score > bestTrial.score) {
            best = s;
            bestTrial = trial;
        }
    }
    return best;
}

} // namespace bot
