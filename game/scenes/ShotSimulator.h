#pragma once
// A table in a world of its own, driven by the headless clock: for billiards-sim, tests and
// benchmarks. It puts together what the game scene would hold around a table (state, HUD
// values, cue, solver, map settings), loads the map of a game type through U_MapLoader, and
// plays strokes the way the cue does (power from the HUD's 0..1, spin boosted by the ball
// item, the recorder's shot start on every ball) until every ball has stopped.

#include "engine/core/World.h"
#include "engine/math/Vector2.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Headless.h"
#include "game/rules/GameType.h"
#include "game/table/SimCore.h"
#include "game/table/U_Ball8.h"

#include <cstdint>
#include <optional>
#include <vector>

class T_BallPosition;
class D_MapBox;
class U_Ball;
class U_CoreShot;

class ShotSimulator {
public:
    struct Options {
        GameType type = GameType::PRACTICE_WORLD_LARGE_CUSHION3;
        std::uint32_t seed = 1;         // rack order and jitter
        std::optional<float> fixedStep; // physics step; default: the table's own choice
        float frameTime = 1.0f / 60.0f; // frames the balls' per-frame work runs in
        float maxSeconds = 120;         // a shot still moving after this much game time ends
        bool recordPaths = false;       // keep every ball's position after each frame
        // Play strokes through the ball objects' own frames instead of the simulation core
        // (the same bits; for tests that compare the two).
        bool objectPath = false;
    };
    struct Stroke {
        float angle = 90;   // heading, degrees: 0 along +z, 90 along +x
        eng::Vector2 spin;  // spin point, -1..1 each (side, vertical)
        float power = 0.5f; // the HUD's shot power, 0..1
        float cutFollow = 0.5f;
        int cueBall = -1; // the number of the ball struck; -1: the table's cue ball
    };
    struct Event {
        double time;
        U_Ball8::Event e;
    };
    struct BallState {
        int number;
        eng::Vector3 position;
        bool onTable;
    };
    struct Result {
        std::vector<Event> events;
        std::vector<BallState> balls;
        double time = 0;                   // game time of the shot
        std::uint64_t steps = 0;           // physics steps of the shot
        std::uint64_t movingBallSteps = 0; // sum over those steps of the balls awake in each
        bool stopped = false;              // every ball came to rest within maxSeconds
    };

    explicit ShotSimulator(const Options& options);
    ShotSimulator(const ShotSimulator&) = delete;
    ShotSimulator& operator=(const ShotSimulator&) = delete;

    // False when the table could not be built (its data file is missing or malformed).
    bool ok() const { return m_Rack != nullptr; }
    eng::World& world() { return m_World; }
    T_BallPosition& rack() { return *m_Rack; }
    D_MapBox& box() { return *m_Box; }
    eng::PhysicsWorld& physics() { return m_Physics; }

    // Puts the listed balls (number -> x, z) on the table at rest and takes every other ball
    // off. False when a number is not one of this table's balls.
    bool PlaceBalls(const std::vector<std::pair<int, eng::Vector2>>& balls);
    // A fresh rack (as a restart does) from the seed, settled.
    void Rerack();
    void Rerack(std::uint32_t seed);
    // Frames until the balls have settled on the bed (half a second): as a table stands before
    // anyone strikes.
    void Settle();
    // Frames for this much game time, whatever the balls do.
    void Run(double seconds);
    // The cue ball of the table (white, or 16 in eight-ball).
    U_Ball* CueBall() const;
    // The ball of that number, or null.
    U_Ball* Ball(int number) const;

    Result Shoot(const Stroke& stroke);

    // After each frame of a shot with recordPaths: every ball's position, in rack order.
    const std::vector<std::vector<eng::Vector3>>& paths() const { return m_Paths; }
    std::vector<BallState> State() const;
    // The table as the simulation core sees it (U_CoreShot::Table).
    const SimTable& Table();
    // The balls as they stand, for the core.
    SimState CoreState();
    // The core's inputs for a stroke on the table as it stands (at rest), without playing it
    // and without touching the objects: what the cue's stroke would hand the core. False when
    // the stroke cannot be played (no such cue ball on the table, no physics record).
    bool PrepareCore(const Stroke& stroke, SimState& state, SimStroke& coreStroke);
    // Writes a core outcome for `state` back to the ball objects, the recorder, the solver, the
    // contacts and the clock, as the frames of the shot would have left them, and fills
    // `result` (events, time, steps, the balls).
    void ApplyCore(const SimState& state, const SimOutcome& outcome, Result& result);
    // Bytes held by the core's scratch space.
    size_t CoreMemoryBytes() const;

private:
    Options m_Options;
    eng::World m_World;
    eng::Headless m_Headless{m_World};
    eng::PhysicsWorld m_Physics{m_World};
    T_BallPosition* m_Rack = nullptr;
    D_MapBox* m_Box = nullptr;
    std::vector<Event> m_Events;
    std::vector<eng::RaycastHit> m_Hits; // the first-contact cast's hits, kept between shots
    std::vector<std::vector<eng::Vector3>> m_Paths;
    U_CoreShot* m_Shot = nullptr; // the cue's strokes go through it, written back at once

    void ShootThroughObjects(Result& result);
    // The stroke U_CoreShot is showing, written back at once, with the frames' clock.
    void FinishCoreShot(Result& result);
};
