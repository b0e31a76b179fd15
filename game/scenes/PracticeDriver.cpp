#include "game/scenes/PracticeDriver.h"
#include "game/state/Existing.h"

#include "engine/core/Time.h"
#include "engine/math/DMath.h"
#include "engine/math/Heading.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIEventSystem.h"
#include "game/camera/U_CameraSelector.h"
#include "game/hud/U_HUD.h"
#include "game/hud/U_HUD_Shot.h"
#include "game/hud/U_UI_Aim.h"
#include "game/menus/U_Toast.h"
#include "game/scenes/GameScenes.h"
#include "game/shot/U_BallDrag_Ball8.h"
#include "game/shot/U_BallRec.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/U_State.h"
#include "game/table/BALL.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"
#include "game/util/DS_Tools.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

T_BallPosition* Rack() {
    return Existing<T_BallPosition>();
}

// Falls back to a fixed radius while there is no BALL, so the aiming and spacing sums never work
// with zero.
float BallRadius() {
    BALL* b = BALL::S();
    return b ? b->m_Ball3DRadius() : 0.3075f;
}

} // namespace

void PracticeDriver::MakeCurrent() const {
    // The early return makes repeated calls cheap, so each method can begin with one. After a
    // switch the lookups below are made for their effect on the registrations, and their results
    // are dropped.
    if (eng::World::CurrentOrNull() == m_World.get()) return;
    m_World->MakeCurrent();
    // The singletons the table's code asks for by their registration.
    Existing<T_BallPosition>();
    Existing<D_MapBox>();
    Existing<BALL>();
    Existing<U_Ball8>();
    Existing<U_Cue>();
    Existing<U_BallRec>();
    Existing<U_State>();
    Existing<U_HUD>();
    Existing<U_UI_Aim>();
    Existing<U_CameraSelector>();
    Existing<U_BallDrag_Ball8>();
}

PracticeDriver::PracticeDriver(const Options& options) : m_Options(options) {
    m_World = std::make_unique<eng::World>();
    Current();
    m_Physics = std::make_unique<eng::PhysicsWorld>(*m_World);
    m_Headless = std::make_unique<eng::Headless>(*m_World);
    m_Headless->SetScreenSize(options.m_ScreenWidth, options.m_ScreenHeight);
    RegisterGameScenes(*m_World);
}

PracticeDriver::~PracticeDriver() {
    Current();
    // The World quits while the physics and the headless layer still exist. Both are then
    // destroyed before the World they were built on.
    m_World->Quit();
    m_Headless.reset();
    m_Physics.reset();
    m_World.reset();
}

U_State* PracticeDriver::state() const {
    Current();
    return U_State::S();
}

U_Ball* PracticeDriver::cueBall() const {
    Current();
    T_BallPosition* rack = Rack();
    if (!rack) return nullptr;
    if (T_BallPosition::IsBall8()) return rack->GetWhiteBall();
    // In carom the ball to strike is the cue's target, with the white ball as the fallback while
    // there is no cue or no target. Eight-ball has already returned the white ball above.
    return Existing<U_Cue>() && U_Cue::S()->m_Target ? U_Cue::S()->m_Target.Get() : rack->GetWhiteBall();
}

std::vector<U_Ball*> PracticeDriver::balls() const {
    Current();
    // The rack's list is copied as it stands, so callers test each entry for null and for being
    // active.
    std::vector<U_Ball*> out;
    if (T_BallPosition* rack = Rack())
        for (U_Ball* b : rack->m_Balls)
            out.push_back(b);
    return out;
}

void PracticeDriver::Frames(int count) {
    Current();
    m_Headless->Frames(count, m_Options.m_FrameTime);
}

bool PracticeDriver::RunUntil(const std::function<bool()>& done, float maxSeconds) {
    Current();
    return m_Headless->RunUntil(done, maxSeconds, m_Options.m_FrameTime);
}

bool PracticeDriver::Start() {
    Current();
    // The game state's holder as the start scene leaves it; then the map, opened by itself.
    CreateStateHolder(*m_World);
    const char* map = GameTypeName(m_Options.m_Type);
    if (!m_World->HasScene(map)) {
        m_Error = std::string("no table scene named ") + map;
        return false;
    }
    // Scenes load at the end of a frame, so a scene that opens another from its creation
    // handlers (a map opened by itself opens the table scene) finds a frame to do it in.
    int hook = m_World->AddFrameHook([this, map, done = false]() mutable {
        // The flag limits the hook to one load request, however often it runs before it is
        // removed.
        if (!done) m_World->LoadScene(map);
        done = true;
    });
    Frames(1);
    m_World->RemoveFrameHook(hook);

    // The table scene, its map and the practice start (with its frame-rate probe) take a few
    // frames and 1.5 s.
    bool ready = RunUntil(
        [this] {
            // Ready() alone is not enough here: the physics test must be over, the table scene
            // must be the active one, and the clock must have passed 1.6 s, just beyond the 1.5 s
            // of the practice start.
            T_BallPosition* rack = Rack();
            return rack && !rack->m_PhysicsTest && m_World->ActiveSceneName() == "GAME_BASE" && Ready() &&
                   eng::Time::time() > 1.6f;
        },
        10);
    if (!ready) {
        m_Error = "the practice game did not become ready (scene " + m_World->ActiveSceneName() + ")";
        return false;
    }
    if (m_Options.m_Seed) {
        // A seeded rack: the same order and jitter for the same seed.
        T_BallPosition* rack = Rack();
        // The seed arrives only after the game is ready, so eight-ball is racked again below for
        // it to take effect, and the backup is then taken from the seeded rack.
        rack->m_Random.Seed(*m_Options.m_Seed);
        // The xor gives the box a seed that differs from the rack's but is still fixed by the same
        // option.
        if (D_MapBox* box = D_MapBox::S()) box->m_Random.Seed(*m_Options.m_Seed ^ 0x9E3779B97F4A7C15ull);
        if (T_BallPosition::IsBall8()) {
            rack->StartBalls();
            rack->BackupBeforeShot();
        }
    }
    SelectTopView();
    Frames(1);
    return true;
}

bool PracticeDriver::Ready() const {
    Current();
    U_State* s = U_State::S();
    if (!s || !Existing<U_Cue>() || !Rack()) return false;
    U_Cue* cue = U_Cue::S();
    U_Ball8* b8 = U_Ball8::S();
    // A stored handle does not by itself mean that the routine is running, so both are checked.
    // While rules or a result are still being worked out the turn stays open, even with all balls
    // at rest.
    bool rules = b8->m_IE_ProcRule && b8->IsRunning(b8->m_IE_ProcRule);
    bool judging = cue->m_IE_ProcResult && cue->IsRunning(cue->m_IE_ProcResult);
    return s->m_CanShot && s->m_StrokeReady && s->IsMyTurn() && cue->m_Target && !rules && !judging &&
           Rack()->IsBallStoped();
}

bool PracticeDriver::BallInHand() const {
    Current();
    return U_Ball8::S()->m_BallMove_Ball8;
}

void PracticeDriver::SelectTopView() {
    Current();
    // The heading is set through the top view's aiming scheme.
    if (U_CameraSelector* cam = U_CameraSelector::S(); cam && !cam->IsTopView())
        cam->Select(U_CameraSelector::VIEW::TOP, true);
}

// Projects through the selector's current camera, so the wanted view has to be selected
// beforehand. Without a camera the result is the zero vector.
eng::Vector3 PracticeDriver::ScreenOf(eng::Vector3 world) const {
    Current();
    U_CameraSelector* cam = U_CameraSelector::S();
    eng::Camera* camera = cam ? cam->GetCurrentCamera() : nullptr;
    return camera ? camera->WorldToScreenPoint(world) : eng::Vector3{};
}

void PracticeDriver::TapTable(eng::Vector3 at) {
    eng::Vector3 p = ScreenOf(at);
    Current();
    m_Headless->Tap({p.x, p.y}, m_Options.m_FrameTime);
}

bool PracticeDriver::DragCueBall(eng::Vector3 to) {
    U_Ball* cue = cueBall();
    if (!cue) return false;
    eng::Vector3 from = ScreenOf(cue->transform()->position());
    eng::Vector3 target = ScreenOf(to);
    Current();
    // The gesture is sent both as a pointer and as touch 0, and the two are kept at the same
    // points until the release.
    m_Headless->PointerDown({from.x, from.y});
    m_Headless->TouchBegin(0, {from.x, from.y});
    Frames(1);
    U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S();
    // Read after one frame, so that the press has been handled, and before the release ends the
    // drag. The return value therefore tells whether the ball was picked up, not where it came to
    // lie.
    bool held = drag && drag->target();
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // k runs from 1/12 to 1, so the last move lands exactly on the target. From x = 100 to x =
        // 220 the steps are 110, 120 and so on up to 220.
        float k = static_cast<float>(i) / steps;
        eng::Vector2 p{from.x + (target.x - from.x) * k, from.y + (target.y - from.y) * k};
        m_Headless->PointerMove(p);
        m_Headless->TouchMove(0, p);
        Frames(1);
    }
    m_Headless->PointerUp({target.x, target.y});
    m_Headless->TouchEnd(0, {target.x, target.y});
    Frames(1);
    return held;
}

void PracticeDriver::CloseBallInHand(eng::Vector3 aim) {
    if (!BallInHand()) return;
    Current();
    U_BallDrag_Ball8* drag = U_BallDrag_Ball8::S();
    if (drag && drag->IsCollide()) {
        // Find a clear spot along the head string side, nearest first.
        U_Ball* cue = cueBall();
        D_MapBox* box = D_MapBox::S();
        if (cue && box) {
            float limitX = box->m_BoxSize.x / 2 - box->m_Radius,
                  limitZ = box->m_BoxSize.z / 2 - box->m_Radius;
            float headX = U_Ball8::S()->m_Ball8_ShotCount == 0 ? -box->m_BoxSize.x / 4 : limitX;
            eng::Vector3 best = cue->transform()->position();
            float bestD = std::numeric_limits<float>::max();
            for (float x = -limitX; x <= headX; x += 0.5f)
                for (float z = -limitZ; z <= limitZ; z += 0.5f) {
                    eng::Vector3 p{x, T_BallPosition::kBall8RestHeight, z};
                    bool clear = true;
                    for (U_Ball* b : balls())
                        if (b && b != cue && b->IsActive() &&
                            (b->transform()->position() - p).Magnitude() < 4 * BallRadius())
                            clear = false;
                    float d = (p - cue->transform()->position()).SqrMagnitude();
                    if (clear && d < bestD) {
                        bestD = d;
                        best = p;
                    }
                }
            DragCueBall(best);
        }
    }
    TapTable(aim);
    Frames(2);
}

// False covers a missing HUD, an unknown path and a button that is not active. True says only that
// the tap was sent, which is why Play checks for itself whether the stroke happened.
bool PracticeDriver::TapButton(const std::string& path) {
    Current();
    U_HUD* hud = U_HUD::S();
    eng::GameObject* button = hud ? hud->gameObject()->Find(path) : nullptr;
    if (!button || !button->activeInHierarchy()) return false;
    eng::Vector3 p = DS_Tools::GetUIWorldToScreenPoint(button->transform()->position());
    m_Headless->Tap({p.x, p.y}, m_Options.m_FrameTime);
    return true;
}

PracticeDriver::Shot PracticeDriver::Play(const Stroke& stroke) {
    Shot shot;
    shot.m_Stroke = stroke;
    Current();
    if (BallInHand()) {
        U_Ball* cue = cueBall();
        eng::Vector3 from = cue ? cue->transform()->position() : eng::Vector3{};
        CloseBallInHand(from + eng::HeadingDirection(stroke.m_Angle) * 5.0f);
    }
    if (!Ready()) return shot;
    SelectTopView();

    U_Cue* cue = U_Cue::S();
    U_HUD* hud = U_HUD::S();
    cue->gameObject()->SendMessage("SetAngle", stroke.m_Angle);
    if (U_UI_Aim* aim = U_UI_Aim::S()) {
        eng::Vector2 s = stroke.m_Spin;
        if (float m = std::sqrt(s.x * s.x + s.y * s.y); m > 1) s = {s.x / m, s.y / m};
        aim->SetAim({s.x * aim->m_Range / 2, s.y * aim->m_Range / 2, 0});
    }
    hud->m_ShotPower = stroke.m_Power;
    if (hud->m_ThrowSlider) hud->m_ThrowSlider->SetValue(stroke.m_CutFollow);

    int judged = cue->m_ResultCount;
    int shots = U_Ball8::S()->m_Ball8_ShotCount;
    U_State* s = U_State::S();
    // The shot button; the stroke is played on the tap's release.
    TapButton("Pivot_Bottom/Btn_Shot");
    shot.m_Struck = !s->m_StrokeReady || cue->m_ResultCount != judged;
    return Watch(shot, judged, shots);
}

std::optional<eng::Vector3> PracticeDriver::HudPoint(const std::string& path) const {
    Current();
    U_HUD* hud = U_HUD::S();
    eng::GameObject* g = hud ? hud->gameObject()->Find(path) : nullptr;
    if (!g || !g->activeInHierarchy()) return std::nullopt;
    return DS_Tools::GetUIWorldToScreenPoint(g->transform()->position());
}

void PracticeDriver::Drag(eng::Vector2 from, eng::Vector2 to, int steps) {
    Current();
    m_Headless->PointerDown(from);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(steps);
        m_Headless->PointerMove({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
        Frames(1);
    }
    m_Headless->PointerUp(to);
}

PracticeDriver::Shot PracticeDriver::PlayByTouch(const Stroke& stroke) {
    Shot shot;
    shot.m_Stroke = stroke;
    Current();
    if (BallInHand()) {
        U_Ball* cue = cueBall();
        eng::Vector3 from = cue ? cue->transform()->position() : eng::Vector3{};
        CloseBallInHand(from + eng::HeadingDirection(stroke.m_Angle) * 5.0f);
    }
    if (!Ready()) return shot;
    SelectTopView();
    U_Cue* cue = U_Cue::S();
    float rate = DS_Tools::S()->ScreenRate();

    // The heading: a touch on the table along it (as near the ball as needed to stay off the
    // HUD's controls and on the screen), then time for the cue to turn.
    if (U_Ball* ball = cueBall()) {
        eng::UIEventSystem* ui = eng::UIEventSystem::Current();
        eng::GameObject* zone = DS_Tools::S() ? DS_Tools::S()->m_GameZone.Get() : nullptr;
        eng::Vector3 at;
        for (float distance : {5.0f, 3.5f, 2.5f, 1.5f, 1.0f}) {
            at = ScreenOf(ball->transform()->position() + eng::HeadingDirection(stroke.m_Angle) * distance);
            if (!ui || ui->Raycast({at.x, at.y}) == zone) break;
        }
        m_Headless->PointerDown({at.x, at.y});
        Frames(1);
        m_Headless->PointerUp({at.x, at.y});
        Frames(45);
    }
    // The spin point: a drag from the spin control's centre.
    if (U_UI_Aim* aim = U_UI_Aim::S()) {
        eng::Vector3 centre = DS_Tools::GetUIWorldToScreenPoint(aim->transform()->position());
        eng::Vector2 sp = stroke.m_Spin;
        if (float m = std::sqrt(sp.x * sp.x + sp.y * sp.y); m > 1) sp = {sp.x / m, sp.y / m};
        float half = aim->m_Range / 2 / rate;
        Drag({centre.x, centre.y}, {centre.x + sp.x * half, centre.y + sp.y * half}, 4);
        Frames(1);
    }
    // Cut/follow: a press on the slider where the value lies.
    if (std::optional<eng::Vector3> slider = HudPoint("Pivot_Bottom/ThrowSlider")) {
        float x = slider->x + (-120 + 240 * stroke.m_CutFollow) / rate;
        m_Headless->PointerDown({x, slider->y});
        Frames(1);
        m_Headless->PointerUp({x, slider->y});
        Frames(1);
    }
    // The power: pull the power control out and let go; the strike animation plays the stroke.
    U_HUD_Shot* power = U_HUD_Shot::S();
    std::optional<eng::Vector3> start = HudPoint("Pivot_Bottom/ShotPower/startPoint");
    if (!power || !start) return shot;
    // The pull f whose release gives the power: p = (f - m_Min) / (1 - m_Min m_Factor).
    float f = stroke.m_Power * (1 - power->m_Min * power->m_Factor) + power->m_Min;
    float length = std::max(f, 0.0f) * power->m_Max * 780 / rate;
    int judged = cue->m_ResultCount;
    int shots = U_Ball8::S()->m_Ball8_ShotCount;
    U_State* s = U_State::S();
    Drag({start->x + 1, start->y}, {start->x + 1 + length, start->y}, 6);
    RunUntil([&] { return !s->m_StrokeReady || cue->m_ResultCount != judged; }, 1);
    shot.m_Struck = !s->m_StrokeReady || cue->m_ResultCount != judged;
    return Watch(shot, judged, shots);
}

PracticeDriver::Shot PracticeDriver::Watch(Shot shot, int judged, int shots) {
    Current();
    if (!shot.m_Struck) return shot;
    U_Cue* cue = U_Cue::S();
    U_HUD* hud = U_HUD::S();
    shot.m_Heading = cue->m_Angle;
    shot.m_Speed = cue->m_Power;
    shot.m_CueBall = cue->m_Target ? cue->m_Target->m_BallNumber : 0;
    U_Ball* ball = cue->m_Target.Get();
    float t0 = eng::Time::time();

    // A toast still showing from the turn before is not this turn's.
    std::string lastToast;
    if (U_Toast* toast = U_Toast::S(); toast && toast->m_Show && toast->m_Msg)
        lastToast = toast->m_Msg->text();
    shot.m_Closed = RunUntil(
        [&] {
            if (U_Toast* toast = U_Toast::S(); toast && toast->m_Show && toast->m_Msg) {
                const std::string& text = toast->m_Msg->text();
                if (text != lastToast) {
                    if (!shot.m_Toasts.empty()) shot.m_Toasts += " | ";
                    shot.m_Toasts += text;
                    lastToast = text;
                }
            } else {
                lastToast.clear();
            }
            if (cue->m_ResultCount == judged) return false;
            if (!shot.m_CueHits.size() && ball) shot.m_CueHits = ball->m_HitInfo;
            if (shot.m_Pocketed.empty()) shot.m_Pocketed = U_Ball8::S()->m_InPocketBalls;
            return Ready();
        },
        120);
    shot.m_Seconds = eng::Time::time() - t0;
    shot.m_Result = cue->m_LastResult;
    if (ball && shot.m_CueHits.empty()) shot.m_CueHits = ball->m_HitInfo;
    shot.m_Inning = hud->m_Single_cInning;
    shot.m_Points = hud->m_Single_cCushion;
    shot.m_Average = hud->m_Single_Average ? hud->m_Single_Average->text() : std::string();
    shot.m_BallInHand = BallInHand();
    shot.m_Restarted = T_BallPosition::IsBall8() && U_Ball8::S()->m_Ball8_ShotCount < shots + 1;
    return shot;
}

PracticeDriver::Stroke PracticeDriver::SuggestStroke(eng::Random& random) const {
    Current();
    Stroke st;
    // These draws come before any exit, so they advance the generator even when the break replaces
    // the spin. Changing their order changes the strokes a given seed produces. The longest
    // possible spin is about 0.64, inside the unit disc.
    st.m_Spin = {random.Range(-0.4f, 0.4f), random.Range(-0.5f, 0.5f)};
    st.m_CutFollow = random.Range(0.3f, 0.7f);
    U_Ball* cue = cueBall();
    T_BallPosition* rack = Rack();
    if (!cue || !rack) return st;
    eng::Vector3 c = cue->transform()->position();
    float r = BallRadius();

    if (T_BallPosition::IsBall8()) {
        U_Ball8* b8 = U_Ball8::S();
        if (b8->m_Ball8_ShotCount == 0) {
            // The break: hard at the apex.
            eng::Vector3 apex = D_MapBox::S() ? D_MapBox::S()->GetFootSpot() : eng::Vector3{};
            st.m_Angle = eng::Heading360(apex - c) + random.Range(-0.5f, 0.5f);
            st.m_Power = random.Range(0.85f, 1.0f);
            st.m_Spin = {0, random.Range(-0.1f, 0.1f)};
            return st;
        }
        // The ghost-ball aim for each of the player's balls into each pocket; the easiest cut wins.
        std::array<eng::Vector3, 6> pockets =
            D_MapBox::S() ? D_MapBox::S()->GetPocketPos() : std::array<eng::Vector3, 6>{};
        // A cut above 0.2 scores below -2 only when its two paths add up to more than 110 units.
        // If no candidate qualifies, the aim stays along +x.
        float best = -2;
        eng::Vector3 bestGhost = c + eng::Vector3{1, 0, 0};
        for (U_Ball* b : rack->m_Balls) {
            if (!b || b == cue || !b->IsActive() || !b8->IsMyGroupBall(b->m_BallNumber)) continue;
            eng::Vector3 o = b->transform()->position();
            for (eng::Vector3 pocket : pockets) {
                // Raising or lowering the pocket to the ball's height keeps the aiming line level.
                pocket.y = o.y;
                eng::Vector3 toPocket = (pocket - o).Normalized();
                // This is where the cue ball's centre must be at contact: two radii behind the
                // object ball on the pocket line. With a radius of 0.3, a ball at x = 5 and a
                // pocket at x = 10, it is x = 4.4.
                eng::Vector3 ghost = o - toPocket * (2 * r);
                eng::Vector3 toGhost = (ghost - c).Normalized();
                float cut = eng::Vector3::Dot(toGhost, toPocket); // 1 is straight in
                // Distance counts against the angle: a cut of 0.9 over 20 units scores 0.5 and
                // loses to a cut of 0.7 over 5 units, which scores 0.6.
                float score = cut - 0.02f * ((ghost - c).Magnitude() + (pocket - o).Magnitude());
                // The limit of 0.2 drops cuts steeper than about 78 degrees.
                if (cut > 0.2f && score > best) {
                    best = score;
                    bestGhost = ghost;
                }
            }
        }
        st.m_Angle = eng::Heading360(bestGhost - c) + random.Range(-0.3f, 0.3f);
        st.m_Power = random.Range(0.3f, 0.6f);
        return st;
    }
    // Carom: at one of the object balls, at a thickness between full and a fine cut.
    std::vector<U_Ball*> objects;
    // With four balls only the red ones are targets; on the other carom table any other active
    // ball will do.
    for (U_Ball* b : rack->m_Balls)
        if (b && b != cue && b->IsActive() && !(T_BallPosition::IsBall4() && !T_BallPosition::IsRedBall(b)))
            objects.push_back(b);
    if (objects.empty()) return st;
    U_Ball* target = objects[random.Range(0, static_cast<int>(objects.size()))];
    eng::Vector3 o = target->transform()->position();
    float dist = (o - c).Magnitude();
    // Two radii would just graze the ball and zero is a full hit, so 1.6 keeps the aim within
    // contact on either side.
    float offset = random.Range(-1.6f, 1.6f) * r; // sideways at the object ball
    // The sideways offset becomes a turn of the heading: 0.48 at a distance of 10 gives about 2.75
    // degrees. Balls at the same point would divide by zero, so they get no turn.
    float side = dist > 0 ? eng::dmath::AtanDeg(offset / dist) : 0;
    st.m_Angle = eng::Heading360(o - c) + side;
    // The turn is below 90 degrees, so one correction is enough: 359 + 2.75 becomes 1.75.
    if (st.m_Angle >= 360) st.m_Angle -= 360;
    if (st.m_Angle < 0) st.m_Angle += 360;
    st.m_Power = random.Range(0.4f, 0.9f);
    return st;
}
