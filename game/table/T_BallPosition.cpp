#include "game/table/T_BallPosition.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/online/U_Settings.h"
#include "game/online/records/U_GameType.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"
#include "game/table/U_MapSettings.h"

#include <algorithm>
#include <array>
#include <chrono>

using namespace eng;

namespace {

// Null while there is no rack; the INFO methods then answer as for NONE, and the discipline tests
// answer false.
T_BallPosition* Rack() {
    return T_BallPosition::HasInstance() ? T_BallPosition::S() : nullptr;
}

// The map's m_Radius is already a diameter, so callers halve it for a resting height or a sphere
// radius. Without a map the same default of 0.615 applies.
float Diameter() {
    const D_MapBox* box = D_MapBox::S();
    return box ? box->m_Radius : 0.615f;
}

} // namespace

// --- INFO ---

int T_BallPosition::INFO::GetBallCount() const {
    const T_BallPosition* rack = Rack();
    switch (rack ? rack->m_GameType : GameType::NONE) {
    case GameType::Ball4:
        return 4;
    case GameType::Ball8:
        return 16;
    case GameType::Cushion3:
    case GameType::NONE:
        break;
    }
    return 3;
}

// Names in list order. For eight-ball these are plain places 1 to 16, not the rack order, and
// CreateBalls names those balls by their numbers instead.
std::vector<std::string> T_BallPosition::INFO::GetBallNames() const {
    const T_BallPosition* rack = Rack();
    switch (rack ? rack->m_GameType : GameType::NONE) {
    case GameType::Ball4:
        return {"WHITE", "YELLOW", "RED1", "RED2"};
    case GameType::Ball8: {
        std::vector<std::string> names;
        for (int i = 1; i <= 16; ++i)
            names.push_back(std::to_string(i));
        return names;
    }
    case GameType::Cushion3:
    case GameType::NONE:
        break;
    }
    return {"WHITE", "YELLOW", "RED"};
}

// Outside eight-ball the numbers go up in tens because GetMaterialIndex divides by ten to find the
// material. For eight-ball the result is right only straight after ResetPosition: once y holds a
// height such as 0.3075 again, the cast turns it into 0.
std::vector<int> T_BallPosition::INFO::GetBallNumbers() const {
    const T_BallPosition* rack = Rack();
    switch (rack ? rack->m_GameType : GameType::NONE) {
    case GameType::Cushion3:
        return {0, 10, 20};
    case GameType::Ball4:
        return {0, 10, 20, 30};
    case GameType::Ball8: {
        // The rack order travels in the y of the start positions; the cue ball is 16.
        std::vector<int> numbers;
        for (size_t i = 0; i < 16; ++i)
            numbers.push_back(i < m_Pos.size() && i < 15 ? static_cast<int>(m_Pos[i].y)
                                                         : static_cast<int>(i + 1));
        numbers[15] = 16;
        return numbers;
    }
    case GameType::NONE:
        break;
    }
    return {0, 100, 200};
}

void T_BallPosition::INFO::ResetPosition() {
    T_BallPosition* rack = Rack();
    D_MapBox* box = D_MapBox::S();
    // Without a rack or a map the old positions stay as they are.
    if (!rack || !box) return;
    const float X = box->m_BoxSize.x, Z = box->m_BoxSize.z, half = box->m_Radius * 0.5f;
    const Vector3 rightSide{-X / 4, half, -0.9789f * Z / 8};
    switch (rack->m_GameType) {
    case GameType::Cushion3:
        m_Pos = {rightSide, box->GetHeadSpot(), box->GetFootSpot()};
        break;
    case GameType::Ball4:
        // In the order of GetBallNames: white beside the head spot, yellow at the second foot
        // spot, the first red at the foot spot and the second at the head spot.
        m_Pos = {rightSide, {3 * X / 8, half, 0}, {X / 4, half, 0}, {-X / 4, half, 0}};
        break;
    case GameType::Ball8:
        // Order and jitter both come from the rack's generator, not the map's, so seeding the rack
        // alone is enough to repeat a layout.
        m_Pos =
            box->GetBall8Position(U_GameType::GetBall8Numbers(rack->m_Random.NextUInt32()), rack->m_Random);
        break;
    case GameType::NONE:
        m_Pos = {rightSide, box->GetHeadSpot(), box->GetFootSpot()};
        break;
    }
}

// --- the rack ---

bool T_BallPosition::IsCushion3() {
    const T_BallPosition* r = Rack();
    return r && r->m_GameType == GameType::Cushion3;
}
bool T_BallPosition::IsBall4() {
    const T_BallPosition* r = Rack();
    return r && r->m_GameType == GameType::Ball4;
}
bool T_BallPosition::IsBall8() {
    const T_BallPosition* r = Rack();
    return r && r->m_GameType == GameType::Ball8;
}

// The order matters: the discipline must be known before CreateBalls, which picks the ball count,
// the template and the positions by it.
void T_BallPosition::Awake() {
    L_Singleton<T_BallPosition>::Awake();
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    m_Random.Seed(static_cast<std::uint32_t>(ticks));
    if (D_MapBox* box = D_MapBox::S()) {
        switch (box->m_Type) {
        case ::GameType::RANKING_WORLD_LARGE_CUSHION3:
        case ::GameType::PRACTICE_WORLD_LARGE_CUSHION3:
            m_GameType = GameType::Cushion3;
            break;
        case ::GameType::RANKING_KOR_MEDIUM_BALL4:
        case ::GameType::PRACTICE_KOR_MEDIUM_BALL4:
            m_GameType = GameType::Ball4;
            break;
        case ::GameType::RANKING_BALL8:
        case ::GameType::PRACTICE_BALL8:
            m_GameType = GameType::Ball8;
            break;
        default:
            break; // other games leave the rack as the scene set it
        }
        // The record takes the map's diameter times 100, so 0.615 becomes 61.5. This comes before
        // CreateBalls because the collision radius is asked from the same record there.
        if (m_GameType == GameType::Cushion3 || m_GameType == GameType::Ball4)
            if (BALL* rec = BALL::S()) rec->m_BallRadius = box->m_Radius * 100;
    }
    TableControls::Get().SetKeyframeInterval(
        (m_GameType == GameType::Cushion3 || m_GameType == GameType::Ball4) ? 0.01f : 0.02f);
    SetPhysics(true);
    CreateBalls();
}

// Number 20 gives material 2 in the carom games. The result is empty when there are no map
// settings or the list is too short for the index.
std::string T_BallPosition::MaterialName(int number) const {
    const U_MapSettings* settings = U_MapSettings::S();
    if (!settings) return {};
    const U_MapSettings::INFO info = settings->Get();
    const size_t index = static_cast<size_t>(GetMaterialIndex(number));
    return index < info.m_Materials.size() ? info.m_Materials[index] : std::string{};
}

void T_BallPosition::CreateBalls() {
    World& world = gameObject()->world();
    // The loop runs over a copy of the child list, since destroying a child changes the list it is
    // in.
    if (m_Pivot)
        for (GameObject* child : std::vector<GameObject*>(m_Pivot->gameObject()->children()))
            world.DestroyImmediate(child);
    if (m_BallInHand) m_BallInHand->gameObject()->SetActive(false);
    m_BallTrs.clear();
    m_Balls.clear();

    const int n = m_Last.GetBallCount();
    m_Last.m_Active.assign(static_cast<size_t>(n), true);
    m_Last.m_Pos.assign(static_cast<size_t>(n), {});
    m_Last.m_Rot.assign(static_cast<size_t>(n), Quaternion::identity());
    m_StartBallPositions.assign(static_cast<size_t>(n), {});
    // ResetPosition has to run before GetBallNumbers, which reads the eight-ball numbers out of
    // the y of these positions.
    m_Last.ResetPosition();
    const std::vector<std::string> names = m_Last.GetBallNames();
    const std::vector<int> numbers = m_Last.GetBallNumbers();
    const float D = Diameter();
    const BALL* rec = BALL::S();
    const float radius = rec ? rec->m_Ball3DRadius() : D * 0.5f;
    // NONE borrows the three-cushion template, and a discipline without an entry in the list gets
    // a prefab with default values.
    const size_t templ = static_cast<size_t>(m_GameType == GameType::NONE ? GameType::Cushion3 : m_GameType);
    // This is a copy, so a material made by Instantiate stays with the copy: the balls of this
    // call share it, but the template in the list doesn't receive it.
    const BallPrefab prefab = templ < m_BallTemplates.size() ? m_BallTemplates[templ] : BallPrefab{};

    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        GameObject* g = prefab.Instantiate(m_Pivot.Get(), radius);
        U_Ball* ball = g->GetComponent<U_Ball>();
        Rigidbody* rb = g->GetComponent<Rigidbody>();
        int number = k < numbers.size() ? numbers[k] : 0;
        if (m_GameType == GameType::Ball8) {
            // The number must be taken out of y before the next line puts the resting height
            // there, or it is lost.
            number = static_cast<int>(m_Last.m_Pos[k].y);
            m_Last.m_Pos[k].y = D * 0.5f;
            g->transform()->SetLocalPosition(m_Last.m_Pos[k]);
            // The position was set relative to the pivot, while the body is given the resulting
            // world position, so that both agree even when the pivot isn't at the origin.
            rb->SetPosition(g->transform()->position());
            ball->SetNumberUP();
            g->transform()->SetLocalScale(Vector3::one());
            g->SetName(std::to_string(number));
            if (number == 16 && m_BallInHand) {
                m_BallInHand->SetParent(g->transform(), false);
                m_BallInHand->SetLocalPosition({0.424f, 0.5f, 0.368f});
            }
        } else {
            g->transform()->SetLocalPosition(m_Last.m_Pos[k]);
            rb->SetPosition(g->transform()->position());
            g->transform()->SetLocalRotation(Quaternion::identity());
            g->transform()->SetLocalScale(Vector3::one());
            g->SetName(k < names.size() ? names[k] : std::to_string(number));
        }
        m_BallTrs.emplace_back(g->transform());
        m_Balls.emplace_back(ball);
        ball->SetBall(number, MaterialName(number));
        ball->Stop();
    }
    StartBalls();
    // The cue and the camera go to the player's ball when the session flow selects it.
}

void T_BallPosition::StartBalls() {
    if (m_GameType == GameType::Ball8) {
        m_Last.ResetPosition();
        for (Vector3& p : m_Last.m_Pos)
            p.y = kBall8RestHeight;
    }
    for (size_t i = 0; i < m_Balls.size() && i < m_Last.m_Pos.size(); ++i) {
        U_Ball* ball = m_Balls[i].Get();
        if (!ball) continue;
        ball->GO()->SetActive(true);
        m_StartBallPositions[i] = m_Last.m_Pos[i];
        if (Rigidbody* rb = ball->Body()) rb->SetPosition(m_Last.m_Pos[i]);
        ball->TR()->SetPosition(m_Last.m_Pos[i]);
        ball->SetNumberUP();
        ball->Stop();
    }
    if (m_GameType == GameType::Ball8) {
        const std::array<int, 15> order = U_GameType::GetBall8Numbers(m_Random.NextUInt32());
        for (size_t i = 0; i < 15 && i < m_Balls.size(); ++i) {
            U_Ball* ball = m_Balls[i].Get();
            if (!ball) continue;
            if (Rigidbody* rb = ball->Body()) rb->SetDrag(100000); // held still until the shot
            ball->GO()->SetName(std::to_string(order[i]));
            ball->SetBall(order[i], MaterialName(order[i]));
        }
    }
}

// Brings back the layout of the last StartBalls without drawing anything new. Ball numbers, names
// and drag are left as they are.
void T_BallPosition::SetStartBallPositions() {
    for (size_t i = 0; i < m_Balls.size() && i < m_StartBallPositions.size(); ++i) {
        U_Ball* ball = m_Balls[i].Get();
        if (!ball) continue;
        ball->GO()->SetActive(true);
        if (Rigidbody* rb = ball->Body()) rb->SetPosition(m_StartBallPositions[i]);
        ball->TR()->SetPosition(m_StartBallPositions[i]);
        ball->SetNumberUP();
        ball->Stop();
    }
}

// Exchanges the places of the first two balls, not their list entries, so index 0 is still the
// white ball for GetWhiteBall. Both positions are read before either is written, or the two balls
// would end up on the same place.
void T_BallPosition::ChangeWhiteYellow() {
    if (m_Balls.size() < 2 || !m_Balls[0] || !m_Balls[1]) return;
    U_Ball* a = m_Balls[0].Get();
    U_Ball* b = m_Balls[1].Get();
    const Vector3 pa = a->TR()->position(), pb = b->TR()->position();
    a->Body()->SetPosition(pb);
    a->TR()->SetPosition(pb);
    b->Body()->SetPosition(pa);
    b->TR()->SetPosition(pa);
}

// Sets the numbers of all balls but the last, the cue ball. A list shorter than that, under 15
// entries for 16 balls, is refused whole so that the rack is never half renumbered. Object names
// and materials don't follow the change.
void T_BallPosition::Ball8_UpdateNumbers(const std::vector<int>* numbers) {
    const int count = static_cast<int>(m_Balls.size());
    if (!numbers || count - 1 <= 0 || static_cast<int>(numbers->size()) < count - 1) return;
    for (int i = 0; i < count - 1; ++i)
        if (U_Ball* b = m_Balls[static_cast<size_t>(i)].Get())
            b->m_BallNumber = (*numbers)[static_cast<size_t>(i)];
}

void T_BallPosition::Ball8_MatchRack(const std::vector<int>& numbers) {
    D_MapBox* box = D_MapBox::S();
    if (m_GameType != GameType::Ball8 || numbers.size() < 15 || !box) return;
    std::array<int, 15> order{};
    std::uint64_t seed = 14695981039346656037ull; // FNV-1a over the order
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = numbers[i];
        seed = (seed ^ static_cast<std::uint32_t>(numbers[i])) * 1099511628211ull;
    }
    Random jitter(seed);
    m_StartBallPositions = box->GetBall8Position(order, jitter);
    for (Vector3& p : m_StartBallPositions)
        p.y = kBall8RestHeight;
    SetStartBallPositions();
    Ball8_UpdateNumbers(&numbers);
    SleepAllBalls();
}

void T_BallPosition::Ball4_ThrowBalls(bool /*ResetPosition*/, bool Throw) {
    if (m_GameType != GameType::Ball4) return;
    U_State* st = U_State::S();
    if (!Throw) {
        if (st) st->m_Ball4_Throw = U_State::BALL4_THROW::NONE;
        TableControls::Get().CueAfterThrow();
        // The camera returns to the real view with the camera selector.
        return;
    }
    U_Ball::BeginShot(GO()->world());
    for (const Ref<U_Ball>& r : m_Balls) {
        U_Ball* ball = r.Get();
        if (!ball) continue;
        ball->Stop();
        const float s = m_Random.Range(-2.0f, 2.0f);
        ball->SetVelocity(Vector3{1, 0, s}.Normalized() * 30);
    }
    if (st) {
        st->m_Ball4_Throw = U_State::BALL4_THROW::THROW;
        st->m_StrokeReady = true;
    }
    TableControls::Get().RecordBall4Throw();
}

// Takes the table and the cue settings that RestoreLast will put back, so it must run before the
// shot moves anything. An entry whose ball is gone stays inactive at the origin, which keeps the
// indexes in step with the ball list.
void T_BallPosition::BackupBeforeShot() {
    const size_t n = m_Balls.size();
    m_Last.m_Active.assign(n, false);
    m_Last.m_Pos.assign(n, {});
    m_Last.m_Rot.assign(n, Quaternion::identity());
    for (size_t i = 0; i < n; ++i) {
        U_Ball* ball = m_Balls[i].Get();
        if (!ball) continue;
        m_Last.m_Active[i] = ball->IsActive();
        // The body's position is preferred to the transform's; the transform serves only for a
        // ball without a body.
        m_Last.m_Pos[i] = ball->Body() ? ball->Body()->position() : ball->TR()->position();
        m_Last.m_Rot[i] = ball->TR()->rotation();
    }
    const TableControls& controls = TableControls::Get();
    m_LastCueAngle = controls.CueAngle();
    m_LastSpin = controls.AimPoint();
    m_LastStopFollow = controls.CutFollowSetting();
}

// Puts back the table and cue as last saved. If no backup was taken since CreateBalls, m_Last
// still holds the start layout, with the balls active and unrotated. Position and rotation are
// written to both body and transform so that neither is left with the old value.
void T_BallPosition::RestoreLast() {
    for (size_t i = 0; i < m_Balls.size() && i < m_Last.m_Pos.size(); ++i) {
        U_Ball* ball = m_Balls[i].Get();
        if (!ball) continue;
        ball->GO()->SetActive(m_Last.m_Active[i]);
        if (Rigidbody* rb = ball->Body()) rb->SetPosition(m_Last.m_Pos[i]);
        ball->TR()->SetPosition(m_Last.m_Pos[i]);
        ball->Stop();
        ball->TR()->SetRotation(m_Last.m_Rot[i]);
        if (Rigidbody* rb = ball->Body()) rb->SetRotation(m_Last.m_Rot[i]);
        ball->m_Proc = true;
    }
    TableControls& controls = TableControls::Get();
    controls.ShowCueAt(m_LastCueAngle);
    controls.SetAimPoint(m_LastSpin);
    controls.SetCutFollowSetting(m_LastStopFollow);
}

// During a physics test the step set by the test stays untouched, here and in SetPhysicsNormal.
void T_BallPosition::SetPhysics(bool High) {
    if (m_PhysicsTest) return;
    m_PhysicsIndex = High ? 0 : 1;
    Time::SetFixedDeltaTime(GetPhysicsFixedDeltaTime());
}

// The chosen precision counts only in a running network game; otherwise index 1 is used, so even
// SetPhysics(true) gives 0.0038 there when no settings object replaces the value. A step under
// 0.002 is raised to 0.002, which bounds the number of physics steps per second at 500.
float T_BallPosition::GetPhysicsFixedDeltaTime() const {
    const U_State* st = U_State::S();
    const int index = st && st->m_NetworkGamePlaying ? m_PhysicsIndex : 1;
    float step = index == 0 ? 0.0028f : 0.0038f;
    if (U_Settings* settings = U_Settings::S()) step = settings->GetFixedDeltaTime(index);
    return step < 0.002f ? 0.002f : step;
}

// Changes the time step but not m_PhysicsIndex, so IsBallStoped still picks its limit by the
// precision last set.
void T_BallPosition::SetPhysicsNormal() {
    if (m_PhysicsTest) return;
    Time::SetFixedDeltaTime(0.015f);
}

bool T_BallPosition::ShowingCoreShot() {
    return HasInstance() && S()->m_CoreShotShowing;
}

bool T_BallPosition::IsBallStoped() const {
    if (m_CoreShotShowing) return false;
    Vector3 fastest;
    bool any = false;
    for (const Ref<U_Ball>& r : m_Balls) {
        U_Ball* ball = r.Get();
        if (!ball || !ball->IsActive()) continue;
        // A ball falling into a pocket is off the table once its frame work has run, which may
        // come after this test in the frame: it is not a moving ball either way.
        if (m_GameType == GameType::Ball8 && U_Ball8::DroppedInPocket(ball->TR()->position().y)) continue;
        const Vector3 v = ball->Body()->velocity();
        if (!any || v.SqrMagnitude() > fastest.SqrMagnitude()) fastest = v;
        any = true;
    }
    if (m_GameType == GameType::Ball8) {
        const size_t idx = static_cast<size_t>(m_PhysicsIndex);
        const float limit = idx < m_MinVelocityY.size() ? m_MinVelocityY[idx] : 0.0f;
        if (fastest.y > limit) return false;
    }
    const BALL* rec = BALL::S();
    const float sleep = rec ? rec->m_VelSleep : 0.15f;
    return fastest.SqrMagnitude() <= sleep * sleep;
}

void T_BallPosition::SleepAllBalls() {
    for (const Ref<U_Ball>& r : m_Balls)
        if (U_Ball* b = r.Get(); b && b->Body()) b->Body()->Sleep();
}

void T_BallPosition::StopAllBalls() {
    m_CoreShotShowing = false;
    for (const Ref<U_Ball>& r : m_Balls)
        if (U_Ball* b = r.Get()) b->Stop();
}

// Takes a true radius, unlike the map's m_Radius, and changes only the collision spheres, not the
// size of the models.
void T_BallPosition::SetRadius(float r) {
    for (const Ref<U_Ball>& ref : m_Balls)
        if (U_Ball* b = ref.Get())
            if (auto* s = b->GO()->GetComponent<SphereCollider>()) s->SetRadius(r);
}

void T_BallPosition::SetDrag_Ball8(float drag) {
    for (const Ref<U_Ball>& r : m_Balls)
        if (U_Ball* b = r.Get(); b && b->Body()) b->Body()->SetDrag(drag);
}

// Balls made without the marker child are passed over. Gravity ends switched on for the others,
// whether the marker is shown or hidden.
void T_BallPosition::ShowBallController(bool show) {
    for (const Ref<U_Ball>& r : m_Balls) {
        U_Ball* b = r.Get();
        if (!b) continue;
        GameObject* c = b->GO()->Find("Controller");
        if (!c) continue;
        c->SetActive(show);
        if (Rigidbody* rb = b->Body()) {
            rb->SetUseGravity(false);
            rb->SetUseGravity(true);
        }
    }
}

void T_BallPosition::ShowBallController_Ball8(bool show) {
    const U_State* st = U_State::S();
    const bool myTurn = !st || st->m_MyTurn;
    for (const Ref<U_Ball>& r : m_Balls) {
        U_Ball* b = r.Get();
        if (!b) continue;
        Rigidbody* rb = b->Body();
        if (b->m_BallNumber == 16) {
            if (GameObject* c = b->GO()->Find("Controller")) {
                if (myTurn) c->SetActive(show);
                if (rb) {
                    rb->SetUseGravity(false);
                    rb->SetUseGravity(true);
                }
            }
        } else if (rb) {
            // Held or let go, a ball at rest stays asleep: placing the cue ball must not start
            // the others settling on one device and not on the other.
            const bool asleep = rb->IsSleeping();
            rb->SetConstraints(show ? RigidbodyConstraints::FreezePosition |
                                          RigidbodyConstraints::FreezeRotation
                                    : RigidbodyConstraints::FreezeRotation);
            if (asleep) rb->Sleep();
        }
    }
}

// The carom numbers 0, 10, 20 and 30 give materials 0 to 3, while eight-ball uses material 0 for
// all its balls.
int T_BallPosition::GetMaterialIndex(int number) const {
    return m_GameType == GameType::Ball8 ? 0 : number / 10;
}

// 20 is the red of three-cushion and the first red of four-ball, 30 the second one. The numbers
// used for NONE, 100 and 200, don't count as red.
bool T_BallPosition::IsRedBall(const U_Ball* ball) {
    return ball && (ball->m_BallNumber == 20 || ball->m_BallNumber == 30);
}

// Goes by the place in the list, so it holds only while the list keeps its rack order. Null before
// the balls are made.
U_Ball* T_BallPosition::GetWhiteBall() const {
    const size_t idx = m_GameType == GameType::Ball8 ? 15 : 0;
    return idx < m_Balls.size() ? m_Balls[idx].Get() : nullptr;
}

// Leaves out balls that are gone or inactive, so a place in the result need not match the index in
// m_Balls, m_Last or m_StartBallPositions.
std::vector<U_Ball*> T_BallPosition::Balls() const {
    std::vector<U_Ball*> out;
    for (const Ref<U_Ball>& r : m_Balls)
        if (U_Ball* b = r.Get(); b && b->IsActive()) out.push_back(b);
    return out;
}
