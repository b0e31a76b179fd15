#include "game/bot/BotTable.h"

#include "game/hud/U_HUD.h"
#include "game/rules/Ball8Rules.h"
#include "game/rules/CaromScoring.h"
#include "game/shot/U_Cue.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <bit>

namespace bot {
namespace {

constexpr float kOffTable = -1000;

GameType TypeOf(Discipline d) {
    switch (d) {
    case Discipline::Cushion3:
        return GameType::RANKING_WORLD_LARGE_CUSHION3;
    case Discipline::Ball4:
        return GameType::RANKING_KOR_MEDIUM_BALL4;
    case Discipline::Ball8:
        return GameType::RANKING_BALL8;
    }
    return GameType::RANKING_WORLD_LARGE_CUSHION3;
}

bool Contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

bool BitIdentical(const BallPositions& a, const BallPositions& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i].x) != std::bit_cast<std::uint32_t>(b[i].x) ||
            std::bit_cast<std::uint32_t>(a[i].y) != std::bit_cast<std::uint32_t>(b[i].y) ||
            std::bit_cast<std::uint32_t>(a[i].z) != std::bit_cast<std::uint32_t>(b[i].z))
            return false;
    return true;
}

BotTable::BotTable(Discipline discipline, GameType type) : m_Discipline(discipline) {
    ShotSimulator::Options o;
    o.type = type == GameType::NONE ? TypeOf(discipline) : type;
    o.seed = 1; // both devices rack alike; eight-ball's order comes from the match start
    o.maxSeconds = 60;
    m_Sim = std::make_unique<ShotSimulator>(o);
}

void BotTable::Rack(const std::vector<int>* ball8Numbers) {
    m_Sim->world().MakeCurrent();
    m_Sim->Rerack();
    // After the rerack, which deals the eight-ball numbers afresh from the table's seed: the
    // slots must carry the numbers given, since the slots are the balls' stepping order.
    if (m_Discipline == Discipline::Ball8 && ball8Numbers && ball8Numbers->size() == 15) {
        std::vector<int> numbers = *ball8Numbers;
        numbers.push_back(ball8::kCueBall);
        m_Sim->rack().Ball8_UpdateNumbers(&numbers);
    }
}

void BotTable::SwapWhiteYellow() {
    m_Sim->world().MakeCurrent();
    m_Sim->rack().ChangeWhiteYellow();
    m_Sim->Settle();
}

BotTable::Shot BotTable::Play(const Stroke& stroke, int cueBall, const Rules& rules) {
    std::vector<int> solids, stripes;
    for (const auto& b : m_Sim->State())
        if (b.onTable && b.number >= 1 && b.number <= 7)
            solids.push_back(b.number);
        else if (b.onTable && b.number >= 9 && b.number <= 15)
            stripes.push_back(b.number);
    ShotSimulator::Stroke s;
    s.angle = stroke.angle;
    s.spin = stroke.spin;
    s.power = stroke.power;
    s.cutFollow = stroke.cutFollow;
    s.cueBall = cueBall;
    const ShotSimulator::Result r = m_Sim->Shoot(s);
    Shot shot;
    shot.stopped = r.stopped;
    shot.seconds = r.time;
    for (const auto& e : r.events)
        if (e.e.kind == U_Ball8::Event::Kind::Pocketed) shot.pocketed.push_back(e.e.ball);
    shot.result = Judge(cueBall, rules, shot.pocketed, solids, stripes);
    return shot;
}

CUSHION BotTable::Judge(int cueBall, const Rules& rules, const std::vector<int>& pocketed,
                        const std::vector<int>& solidsBefore, const std::vector<int>& stripesBefore) {
    const U_Ball* cue = m_Sim->Ball(cueBall);
    if (!cue) return CUSHION::NONE;
    m_Limiter.Reset();
    switch (m_Discipline) {
    case Discipline::Cushion3:
        return carom::CheckCushion3(cue->m_HitInfo);
    case Discipline::Ball4:
        return carom::CheckBall4(cue->m_HitInfo, m_Limiter, 0);
    case Discipline::Ball8: {
        bool anyRail = false;
        for (U_Ball* b : m_Sim->rack().m_Balls)
            if (b && (b->IsActive() || b->m_BallNumber == ball8::kCueBall) &&
                Contains(b->m_HitInfo, ball8::kCushionEntry))
                anyRail = true;
        const ball8::Groups g{
            .local = rules.group, .strikerIsLocal = true, .solids = solidsBefore, .stripes = stripesBefore};
        const ball8::ShotFacts facts{
            .cueHits = cue->m_HitInfo, .pocketed = pocketed, .anyBallRailed = anyRail};
        return ball8::Classify(g, facts, m_Limiter, 0);
    }
    }
    return CUSHION::NONE;
}

TableView BotTable::View(int cueBall, ball8::BALL_GROUP group, bool breakShot) const {
    TableView v;
    v.discipline = m_Discipline;
    v.cueBall = cueBall;
    for (const auto& b : m_Sim->State())
        v.balls.push_back({b.number, {b.position.x, b.position.z}, b.onTable});
    D_MapBox& box = m_Sim->box();
    v.ballDiameter = box.m_Radius;
    const auto pockets = box.GetPocketPos();
    for (size_t i = 0; i < pockets.size(); ++i)
        v.pockets[i] = {pockets[i].x, pockets[i].z};
    const eng::Vector3 foot = box.GetFootSpot();
    v.footSpot = {foot.x, foot.z};
    v.group = group;
    v.breakShot = breakShot;
    return v;
}

BallPositions BotTable::Positions() const {
    BallPositions out;
    const eng::Vector3 centre = m_Sim->box().GetCenterSpot();
    for (const auto& b : m_Sim->State()) {
        if (b.onTable)
            out.push_back(b.position);
        else if (m_Discipline == Discipline::Ball8 && b.number == ball8::kCueBall)
            out.push_back(centre);
        else
            out.push_back({b.position.x, kOffTable, b.position.z});
    }
    return out;
}

bool BotTable::Apply(const BallPositions& positions) {
    const auto state = m_Sim->State();
    if (positions.size() != state.size()) return false;
    std::vector<std::pair<int, eng::Vector2>> on;
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i].y > kOffTable) on.push_back({state[i].number, {positions[i].x, positions[i].z}});
    return m_Sim->PlaceBalls(on);
}

TrialTable::TrialTable(Discipline discipline, GameType type) : m_Table(discipline, type) {}

Trial TrialTable::Try(const BotTable& from, const Stroke& stroke, int cueBall, const BotTable::Rules& rules) {
    return Try(from.sim().State(), stroke, cueBall, rules);
}

bool TrialTable::Place(const std::vector<ShotSimulator::BallState>& want) {
    // The same numbers at the same rack places, then the balls where they lie.
    auto have = m_Table.sim().State();
    bool same = want.size() == have.size();
    for (size_t i = 0; same && i < want.size(); ++i)
        same = want[i].number == have[i].number;
    if (!same) {
        std::vector<int> numbers;
        for (const auto& b : want)
            if (b.number != ball8::kCueBall) numbers.push_back(b.number);
        m_Table.Rack(&numbers);
    }
    std::vector<std::pair<int, eng::Vector2>> on;
    for (const auto& b : want)
        if (b.onTable) on.push_back({b.number, {b.position.x, b.position.z}});
    return m_Table.sim().PlaceBalls(on);
}

BallPositions TrialTable::Replay(const std::vector<ShotSimulator::BallState>& balls, const SentStroke& stroke,
                                 int cueBall) {
    if (!Place(balls)) return {};
    ShotSimulator& sim = m_Table.sim();
    sim.world().MakeCurrent();
    U_Ball* ball = sim.Ball(cueBall);
    U_Cue* cue = U_Cue::S();
    U_HUD* hud = U_HUD::S();
    if (!ball || !ball->IsActive() || !cue || !hud) return {};
    // Exactly where they lie on the other device, height included: placing settles the balls
    // onto this table's bed, which may move them by a bit.
    for (size_t i = 0; i < balls.size(); ++i)
        if (U_Ball* on = balls[i].onTable ? sim.Ball(balls[i].number) : nullptr) {
            on->SetPosition(balls[i].position);
            on->Stop();
            if (eng::Rigidbody* body = on->Body(); body && i < stroke.asleep.size()) {
                if (stroke.asleep[i])
                    body->Sleep();
                else
                    body->WakeUp();
            }
        }
    // As ShotSimulator::Shoot and the cue play a stroke, from the stroke already set up.
    hud->m_CutFollow = stroke.cutFollow;
    cue->m_Target = ball;
    // The striker's step, kept through the stroke's own choice of step.
    T_BallPosition& rack = sim.rack();
    const bool chosen = rack.m_PhysicsTest;
    const float step = eng::Time::fixedDeltaTime();
    if (stroke.step > 0) {
        eng::Time::SetFixedDeltaTime(stroke.step);
        rack.m_PhysicsTest = true;
    }
    cue->BeginStroke();
    cue->PlayStroke(stroke.params, stroke.cutFollow, stroke.first);
    constexpr double kMaxSeconds = 120;
    const double t0 = sim.world().time().time;
    // Run(half a frame) runs exactly one frame.
    while (!sim.rack().IsBallStoped() && sim.world().time().time - t0 < kMaxSeconds)
        sim.Run(1.0 / 120.0);
    rack.StopAllBalls();
    rack.SleepAllBalls();
    if (U_State* state = U_State::S()) state->m_StrokeReady = true;
    rack.m_PhysicsTest = chosen;
    eng::Time::SetFixedDeltaTime(step);
    // In the order of the balls given (this table's rack may hold them in another order).
    BallPositions out;
    const eng::Vector3 centre = sim.box().GetCenterSpot();
    for (const ShotSimulator::BallState& b : balls) {
        U_Ball* x = sim.Ball(b.number);
        const eng::Vector3 at = x && x->Body() && b.onTable ? x->Body()->position() : b.position;
        if (x && x->IsActive())
            out.push_back(at);
        else if (m_Table.discipline() == Discipline::Ball8 && b.number == ball8::kCueBall)
            out.push_back(centre);
        else
            out.push_back({at.x, kOffTable, at.z});
    }
    return out;
}

Trial TrialTable::Try(const std::vector<ShotSimulator::BallState>& want, const Stroke& stroke, int cueBall,
                      const BotTable::Rules& rules) {
    if (!Place(want)) return {};
    const BotTable::Shot shot = m_Table.Play(stroke, cueBall, rules);
    const int code = static_cast<int>(shot.result);
    Trial t;
    if (m_Table.discipline() != Discipline::Ball8) {
        t.good = code > 0;
        t.score = code > 0 ? 100 : code;
        return t;
    }
    if (code < 0) {
        t.score = -10;
        return t;
    }
    const auto isMine = [&](int n) {
        const bool solid = n >= 1 && n <= 7, stripe = n >= 9 && n <= 15;
        if (rules.group == ball8::BALL_GROUP::OPEN) return solid || stripe;
        return rules.group == ball8::BALL_GROUP::SOLIDS ? solid : stripe;
    };
    bool groupLeft = false;
    for (const auto& b : want)
        groupLeft = groupLeft || (b.onTable && isMine(b.number));
    int mine = 0;
    bool eightDown = false;
    for (int n : shot.pocketed) {
        if (n == ball8::kEight)
            eightDown = true;
        else if (n != ball8::kCueBall)
            mine += isMine(n) ? 1 : -1;
    }
    // The 8 wins only with the group cleared and nothing else down; before that it loses.
    const bool eightWins = eightDown && !groupLeft && shot.pocketed.size() == 1;
    t.good = eightWins || (mine > 0 && !eightDown);
    t.score = eightWins ? 1000 : mine * 10 - (eightDown ? 500 : 0);
    return t;
}

} // namespace bot
