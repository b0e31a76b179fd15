/*
 * Turns the cue's pose into a predicted first contact and places the guide's lines from it.
 * UpdateHit is the way in: it settles whether the guide shows, and runs ProcUpdateHit only when
 * the cue has turned or moved since the last cast. ProcUpdateHit has GetHits fill m_Hits and
 * m_IdxHit, which GetTickness, GetLeftRight and GetRaycastHit then read, so they describe the last
 * cast, not the present aim. CastFrom, CastFirstContact and ToFirstContact are static and keep no
 * state, so a stroke can be predicted without an instance.
 */
#include "game/shot/U_BallHitPoint.h"
#include "game/state/Existing.h"

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/math/DMath.h"
#include "engine/math/Heading.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/shot/U_Cue.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

bool IEquals(const std::string& a, const char* b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

eng::GameObject* HitObject(const eng::RaycastHit& h) {
    return h.collider ? h.collider->gameObject() : nullptr;
}

bool HitTagged(const eng::RaycastHit& h, const char* tag) {
    eng::GameObject* g = HitObject(h);
    return g && g->CompareTag(tag);
}

// An empty name matches nothing, so when no cue ball name is known no hit is taken for the cue
// ball.
bool IsNamed(const eng::RaycastHit& h, std::string_view name) {
    eng::GameObject* g = HitObject(h);
    return g && !name.empty() && g->name() == name;
}

eng::Vector3 HitObjectPosition(const eng::RaycastHit& h) {
    if (h.transform) return h.transform->position();
    eng::GameObject* g = HitObject(h);
    return g ? g->transform()->position() : eng::Vector3{};
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

} // namespace

void U_BallHitPoint::Awake() {
    // Another instance registered first (one that is found before it wakes is this one).
    if (IsDuplicate()) {
        m_WillDestroy = true;
        return;
    }
    L_SingletonNULL<U_BallHitPoint>::Awake();
    m_Thickness = 1000;
}

void U_BallHitPoint::Start() {
    if (m_WillDestroy) return;
    // A copy of the aiming line's material of its own, so that its texture scale can change.
    m_TopLineMaterial =
        std::make_shared<eng::Material>(m_TopLineSharedMaterial ? *m_TopLineSharedMaterial : eng::Material{});
    m_TopLine.m_UseWorldSpace = m_TopLineThis.m_UseWorldSpace = m_TopLineOther.m_UseWorldSpace = true;
    UpdateLimits();
    UpdateHit(0);
}

void U_BallHitPoint::OnDestroy() {
    if (!m_WillDestroy) {
        if (m_CircleMaterial) m_CircleMaterial->mainTexture = m_Circles[0];
        m_TopLineMaterial.reset();
    }
    L_SingletonNULL<U_BallHitPoint>::OnDestroy();
}

float U_BallHitPoint::GetBallSize() const {
    BALL* ball = BALL::S();
    return ball ? ball->m_Ball3DRadius() : 0.3075f;
}

eng::Vector3 U_BallHitPoint::GetDir() const {
    float a = Existing<U_Cue>() ? U_Cue::S()->GetAngle() : 0.0f;
    return eng::HeadingDirection(a);
}

// From the table's box; the map may come into the scene after the guide starts.
void U_BallHitPoint::UpdateLimits() {
    // A centre stops half of m_Radius short of the half box: a box 20 wide with m_Radius 0.6 gives
    // 10 - 0.3 = 9.7. With no box the values already held stay in force.
    if (D_MapBox* box = D_MapBox::S()) {
        m_LimitX = box->m_BoxSize.x / 2 - box->m_Radius / 2;
        m_LimitZ = box->m_BoxSize.z / 2 - box->m_Radius / 2;
    }
}

eng::Vector3 U_BallHitPoint::GetBestPos() const {
    eng::Vector3 p = transform()->position();
    p.x = std::clamp(p.x, -m_LimitX, m_LimitX);
    p.z = std::clamp(p.z, -m_LimitZ, m_LimitZ);
    return p;
}

void U_BallHitPoint::SetVisible(bool visible) {
    if (m_TopPoint) m_TopPoint->gameObject()->SetActive(visible);
    m_TopLine.SetActive(visible);
    m_TopLineThis.SetActive(visible);
    m_TopLineOther.SetActive(visible);
}

void U_BallHitPoint::UpdateHit(float Delay) {
    if (!m_TopLineMaterial || !gameObject()->activeInHierarchy()) return;
    if (Delay > 0) {
        SetVisible(false);
        StartCoroutine(IE_UpdateHit(Delay));
        return;
    }
    U_State* state = U_State::S();
    bool showCue = Existing<U_Cue>() && U_Cue::S()->m_ShowCue;
    bool ballInHand = (state && state->m_BallMove) || (Existing<U_Ball8>() && U_Ball8::S()->m_BallMove_Ball8);
    const TableControls& controls = TableControls::Get();
    bool visible = showCue && controls.ShotPower() <= 0 && !ballInHand;
    if (controls.IsMovingOutsideTopView()) visible = false;
    bool shown = m_TopPoint && m_TopPoint->gameObject()->activeSelf();
    // Visibility is settled before the unchanged-aim test below, so the guide can appear or vanish
    // while the cue stands still.
    if (visible != shown) SetVisible(visible);

    eng::Transform* cue = transform()->parent();
    if (!cue) cue = transform();
    float yaw = cue->localEulerAngles().y;
    eng::Vector3 pos = cue->localPosition();
    // The yaw must match exactly, the position to within 0.00001 (1e-10 is that distance squared).
    // Only the cue is compared, not the other balls.
    if (yaw == m_LastY && (pos - m_LastPos).SqrMagnitude() < 1e-10f) return;
    ProcUpdateHit();
}

eng::Task U_BallHitPoint::IE_UpdateHit(float Delay) {
    co_await eng::WaitForSeconds(Delay);
    UpdateHit(0);
}

eng::RaycastHit U_BallHitPoint::GetRaycastHit() const {
    if (m_IdxHit < 0 || m_IdxHit >= static_cast<int>(m_Hits.size())) return {};
    return m_Hits[static_cast<size_t>(m_IdxHit)];
}

int U_BallHitPoint::CastFirstContact(eng::PhysicsWorld& Physics, const Cast& C,
                                     std::vector<eng::RaycastHit>& Hits) {
    Physics.SphereCastAll(C.origin, C.radius, C.direction, 1000, C.mask, Hits);
    // The cue ball touching a cushion or another ball: cast a hair thinner so that the touch is
    // not taken for the contact ahead.
    for (const eng::RaycastHit& h : Hits)
        if (h.distance == 0 &&
            (HitTagged(h, "cushion") || (HitTagged(h, "ball") && !IsNamed(h, C.cueBallName)))) {
            Physics.SphereCastAll(C.origin, C.thinRadius, C.direction, 1000, C.mask, Hits);
            break;
        }
    if (Hits.empty()) return -1;
    if (Hits.size() == 1 && IsNamed(Hits[0], C.cueBallName)) return -1;

    // What overlaps the start, the cue ball itself and the bed come after every real hit.
    auto setBack = [&](const eng::RaycastHit& h) {
        eng::GameObject* g = HitObject(h);
        return h.distance == 0 || IsNamed(h, C.cueBallName) || (g && IEquals(g->name(), "bottom"));
    };
    // The partition is stable, so real hits keep the order in which the cast delivered them. A
    // surface counts as facing when its normal does not point along the cast: met head-on it gives
    // a dot product of -1, at a graze 0.
    std::stable_partition(Hits.begin(), Hits.end(), [&](const eng::RaycastHit& h) { return !setBack(h); });
    for (size_t i = 0; i < Hits.size(); ++i)
        if (eng::Vector3::Dot(C.direction, Hits[i].normal) <= 0) return static_cast<int>(i);
    return -1;
}

// Has to stay in step with UpdateLimits, GetBestPos and GetHits, or a stroke predicted this way
// would differ from the drawn guide. Without a box the centre is left unclamped. The result only
// views CueBallName, so the caller's string must outlive it.
U_BallHitPoint::Cast U_BallHitPoint::CastFrom(eng::Vector3 CueBallCentre, float Heading,
                                              std::string_view CueBallName, float BallSize, unsigned Mask) {
    const BALL* ball = BALL::S();
    const float r = ball ? ball->m_Ball3DRadius() : 0.3075f;
    eng::Vector3 origin = CueBallCentre;
    if (const D_MapBox* box = D_MapBox::S()) {
        const float limitX = box->m_BoxSize.x / 2 - box->m_Radius / 2;
        const float limitZ = box->m_BoxSize.z / 2 - box->m_Radius / 2;
        origin.x = std::clamp(origin.x, -limitX, limitX);
        origin.z = std::clamp(origin.z, -limitZ, limitZ);
    }
    return {.origin = origin,
            .radius = r * BallSize,
            .thinRadius = r * 0.99f,
            .direction = eng::HeadingDirection(Heading),
            .mask = Mask,
            .cueBallName = CueBallName};
}

FirstContact U_BallHitPoint::ToFirstContact(const eng::RaycastHit& Hit) {
    FirstContact first;
    if (!Hit.collider) return first;
    U_Ball* ball = Hit.collider->gameObject()->GetComponent<U_Ball>();
    // 0 stands for anything without a U_Ball, such as a cushion; its normal and point are still
    // filled in, which tells it from an empty hit.
    first.ballNumber = ball ? static_cast<uint8_t>(ball->m_BallNumber) : 0;
    first.normal = Hit.normal;
    first.point = Hit.point;
    return first;
}

bool U_BallHitPoint::GetHits() {
    // Cleared first, so that an early return cannot leave an index into old hits.
    m_IdxHit = -1;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::Of(gameObject()->world());
    if (!physics) {
        m_Hits.clear();
        return false;
    }
    UpdateLimits();
    U_Cue* cue = Existing<U_Cue>();
    // Kept in a local because the cast holds only a view of the name.
    const std::string target = cue && cue->m_Target ? cue->m_Target->gameObject()->name() : std::string();
    const Cast cast{.origin = GetBestPos(),
                    .radius = GetBallSize() * m_BallSize,
                    .thinRadius = GetBallSize() * 0.99f,
                    .direction = GetDir(),
                    .mask = m_Mask,
                    .cueBallName = target};
    m_CastCount += 1;
    m_IdxHit = CastFirstContact(*physics, cast, m_Hits);
    if (m_IdxHit < 0) return false;
    GetTickness();
    return true;
}

void U_BallHitPoint::ProcUpdateHit() {
    eng::Transform* cue = transform()->parent();
    if (!cue) cue = transform();
    // Noted before the cast, so an aim that finds no contact is not cast again until the cue
    // changes.
    m_LastY = cue->localEulerAngles().y;
    m_LastPos = cue->localPosition();
    if (!GetHits()) {
        m_Thickness = 1000;
        return;
    }
    const eng::RaycastHit hit = m_Hits[static_cast<size_t>(m_IdxHit)];
    float r = GetBallSize();
    eng::Vector3 g = hit.point + hit.normal * r;
    if (m_TopPoint) m_TopPoint->SetPosition(g);
    m_HitPoint = g;

    eng::Vector3 c = transform()->position();
    eng::Vector3 u = (c - g).Normalized();
    m_TopLine.m_Start = c;
    // The line stops at the ghost ball's rim on the near side, not at its centre.
    m_TopLine.m_End = g + u * r;
    m_TopLine.m_TextureScale = {(m_TopLine.m_End - m_TopLine.m_Start).Magnitude() * m_Rate, 1};

    bool isBall = HitTagged(hit, "ball");
    if (T_BallPosition::IsBall8()) {
        // The cue ball's path follows the tangent, at right angles to the contact normal: normal
        // (1, 0, 0) crossed with up gives (0, 0, 1), reversed when GetLeftRight is true.
        eng::Vector3 t = eng::Vector3::Cross(hit.normal, eng::Vector3::up());
        if (GetLeftRight()) t = t * -1.0f;
        m_TopLineThis.m_Start = g + t * r;
        // m_Thickness here is what GetLeftRight has just stored, 1 for head-on and 0 for a graze.
        // With m_LineLength 3, an angle of 135 degrees between aim and normal gives 3 * (1 - 0.5)
        // = 1.5, and a head-on contact no length at all.
        m_TopLineThis.m_End = m_TopLineThis.m_Start + t * (m_LineLength * (1 - m_Thickness));
        eng::Vector3 o = HitObjectPosition(hit);
        m_TopLineOther.m_Start = o;
        m_TopLineOther.m_End = o - hit.normal * m_LineLength;
        bool paths = isBall && m_TopPoint && m_TopPoint->gameObject()->activeSelf();
        if (m_CircleMaterial) m_CircleMaterial->mainTexture = m_Circles[0];
        if (isBall) {
            U_Ball* ball = HitObject(hit)->GetComponent<U_Ball>();
            if (ball && !U_Ball8::S()->IsMyGroupBall(ball->m_BallNumber)) {
                if (m_CircleMaterial) m_CircleMaterial->mainTexture = m_Circles[1];
                paths = false;
            }
        }
        m_TopLineThis.SetActive(paths);
        m_TopLineOther.SetActive(paths);
    } else {
        m_TopLineThis.SetActive(false);
        m_TopLineOther.SetActive(false);
    }
    // Needed again, since GetLeftRight has overwritten the thickness with its own measure.
    GetTickness();
}

// The thickness is how far the aim passes beside the object ball's centre, in radii. q is the
// contact point shifted along the aim until it is level with that centre, so for balls of equal
// radius the distance is r times the sine of theta: 180 degrees gives 0, 150 gives 0.5, 90 gives
// 1. The sign is negative when GetLeftRight is true.
void U_BallHitPoint::GetTickness() {
    m_Thickness = 1000;
    if (m_IdxHit < 0) return;
    const eng::RaycastHit& hit = m_Hits[static_cast<size_t>(m_IdxHit)];
    float r = GetBallSize();
    eng::Vector3 d = GetDir();
    float theta = eng::Vector3::Angle(d, hit.normal);
    eng::Vector3 q = hit.point - d * (r * eng::dmath::CosDeg(theta));
    float t = Clamp01((q - HitObjectPosition(hit)).Magnitude() / r);
    if (HitTagged(hit, "ball")) {
        m_Thickness = GetLeftRight() ? -t : t;
        if (U_Ball* ball = HitObject(hit)->GetComponent<U_Ball>()) m_BallType = ball->m_BallNumber;
    } else {
        m_Thickness = 1000;
    }
}

// Besides telling the side, it stores (alpha - 90) / 90 in m_Thickness: 90 degrees gives 0, 135
// gives 0.5, 180 gives 1. A caller that needs the signed thickness has to run GetTickness
// afterwards.
bool U_BallHitPoint::GetLeftRight() {
    if (m_IdxHit < 0) return false;
    eng::Vector3 d = GetDir();
    eng::Vector3 n = m_Hits[static_cast<size_t>(m_IdxHit)].normal;
    float h1 = eng::Heading(d * -1.0f);
    float h2 = eng::Heading360(n * -1.0f) - 90;
    float alpha = eng::Vector3::Angle(d, n);
    m_Thickness = (alpha - 90) / 90;
    bool left = (h2 - h1 > 90) || (h2 - h1 < 0);
    if (alpha <= 90) return left;
    // For the left the tangent's angle is turned half round, 40 becoming 220. The direction built
    // from it must lie within 90 degrees of the aim, or the answer is false.
    float a = left ? h2 + 180 : h2;
    float s, c;
    eng::dmath::SinCosDeg(a, s, c);
    eng::Vector3 w{-s, 0, -c};
    if (eng::Vector3::Angle(d, w) > 90) return false;
    return left;
}
