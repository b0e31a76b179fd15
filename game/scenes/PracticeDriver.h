#pragma once
// A practice game played headless through the real objects of the table scene: its own World
// with the physics and a manual clock, the table's map scene loaded directly (which opens the
// table scene and starts a practice game on that map), and the player's inputs given as the
// player gives them: the heading through the cue's "SetAngle", the spin point on the spin
// control, the power and the cut/follow slider, a tap on the shot button. After each stroke it
// runs frames until the turn has closed and reads what the game decided: the result code, the
// contact list of the cue ball, the balls pocketed, the practice statistics and the flags.
// billiards-sim --practice and the practice tests use it.

#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Headless.h"
#include "game/rules/CUSHION.h"
#include "game/rules/GameType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class U_Ball;
class U_State;

class PracticeDriver {
public:
    struct Options {
        GameType m_Type = GameType::PRACTICE_WORLD_LARGE_CUSHION3; // 20, 21 or 22
        // The eight-ball rack's order and jitter (and the throw of the tools that ask) come
        // from this seed; none keeps the clock's.
        std::optional<std::uint64_t> m_Seed;
        float m_FrameTime = 1.0f / 60; // seconds per frame
        int m_ScreenWidth = 1280, m_ScreenHeight = 720;

        static Options For(GameType type, std::optional<std::uint64_t> seed = {}) {
            Options o;
            o.m_Type = type;
            o.m_Seed = seed;
            return o;
        }
    };

    // What the player sets before the stroke.
    struct Stroke {
        float m_Angle = 90;   // heading, degrees (0 along +z, 90 along +x)
        eng::Vector2 m_Spin;  // spin point in the unit disc (x right, y up)
        float m_Power = 0.5f; // shot power 0..1
        float m_CutFollow = 0.5f;
    };

    // What the game made of it.
    struct Shot {
        Stroke m_Stroke;
        float m_Heading = 0;   // the cue's heading at the stroke
        float m_Speed = 0;     // the cue ball's speed at the stroke, units/s
        bool m_Struck = false; // the stroke was played
        bool m_Closed = false; // the turn closed (within the time limit)
        CUSHION m_Result = CUSHION::NONE;
        int m_CueBall = 0;              // number of the ball struck
        std::vector<int> m_CueHits;     // its contact list
        std::vector<int> m_Pocketed;    // eight-ball: pocketed in this shot, in order
        int m_Inning = 0, m_Points = 0; // the practice statistics after the shot
        std::string m_Average;
        float m_Seconds = 0;       // game time from the stroke to the closing of the turn
        bool m_BallInHand = false; // eight-ball ball in hand is open afterwards
        bool m_Restarted = false;  // the eight-ball game ended and was racked again
        std::string m_Toasts;      // what the toast showed during the turn, " | " between
    };

    explicit PracticeDriver(const Options& options);
    ~PracticeDriver();
    PracticeDriver(const PracticeDriver&) = delete;
    PracticeDriver& operator=(const PracticeDriver&) = delete;

    // Loads the map scene and runs until the practice game is ready for the first stroke
    // (false, with the reason in error(), when it does not get there).
    bool Start();
    // Plays one stroke and runs until its turn has closed.
    Shot Play(const Stroke& stroke);
    // The same stroke given only by touches on the screen, as a player gives it: a touch on the
    // table along the heading (top view), a drag on the spin control, a press on the cut/follow
    // slider, and the pull of the power control, whose release plays the stroke.
    Shot PlayByTouch(const Stroke& stroke);
    // The table is ready for a stroke: the turn's flags are set and the stroke may be played.
    bool Ready() const;

    // Eight-ball ball in hand: drags the cue ball to `to` through the touch (false when it was
    // not picked up), and taps the table at `aim` (which aims there and closes the placement
    // unless the cue ball overlaps a ball).
    bool DragCueBall(eng::Vector3 to);
    void TapTable(eng::Vector3 at);
    // Closes an open eight-ball ball in hand, first dragging the cue ball clear when it overlaps a
    // ball; the cue then aims at `aim`.
    void CloseBallInHand(eng::Vector3 aim);
    bool BallInHand() const;

    // A tap on one of the HUD's buttons by its child path under the HUD ("Pivot_RT/Btn_BallMove").
    bool TapButton(const std::string& path);
    // The screen point of a table point seen through the top camera.
    eng::Vector3 ScreenOf(eng::Vector3 world) const;

    // A stroke a player might choose here: eight-ball aims to pot one of its balls in the
    // nearest pocket, carom at an object ball at some thickness; `random` varies it.
    Stroke SuggestStroke(eng::Random& random) const;

    // Frames.
    void Frames(int count);
    bool RunUntil(const std::function<bool()>& done, float maxSeconds);

    // Makes this driver's World the current one; after another World was current it finds the
    // table's singletons again (their registration belongs to one World).
    void MakeCurrent() const;
    eng::World& world() { return *m_World; }
    eng::Headless& headless() { return *m_Headless; }
    const std::string& error() const { return m_Error; }
    U_State* state() const;
    U_Ball* cueBall() const;
    std::vector<U_Ball*> balls() const;

private:
    void Current() const { MakeCurrent(); }
    void SelectTopView();
    Shot Watch(Shot shot, int judged, int shots);
    // The screen point of a HUD child (by its path under the HUD), or none.
    std::optional<eng::Vector3> HudPoint(const std::string& path) const;
    void Drag(eng::Vector2 from, eng::Vector2 to, int steps);

    Options m_Options;
    std::unique_ptr<eng::World> m_World;
    std::unique_ptr<eng::PhysicsWorld> m_Physics;
    std::unique_ptr<eng::Headless> m_Headless;
    std::string m_Error;
};
