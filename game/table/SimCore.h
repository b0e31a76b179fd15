#pragma once
// The simulation core: one stroke, from the stroke to the table at rest, as a value function
// over plain data. The ball objects, the physics world and the frames of a World are not
// touched: the core takes their state as arrays, plays the same steps and frames the object
// path plays (the same formulas, the same order of float operations, the same event order),
// and hands back the final state, the solver's events, the contact lists and the pocketed
// balls. The cue's strokes go through it (game/shot/U_CoreShot.h): the table scene shows the
// outcome frame by frame, a simulator (ShotSimulator) writes it back to the ball objects at once.
//
//   SimTable table = SimTable::FromWorld(physics); // once per table, then its record,
//                                                   // bounds and pockets filled in
//   SimState state = ...;                           // the balls as they stand
//   SimCore core;                                   // scratch space, reused
//   SimOutcome out;
//   core.Simulate(state, table, stroke, out);       // out.state: the table at rest
//
// (U_CoreShot::Table, CoreState and CoreStroke build these from a table's objects.)
//
// What a stroke starts, in this order (as the cue does it): every ball's collision sphere
// shrinks by 0.0001 (a ball gets its full radius back at its first contact report), every
// ball's shot record begins afresh (spin, last contact, contact list, no drag), the cue ball
// gets the launch of rules::LaunchCueBall, every contact but a ball's rest on a bed is
// forgotten, and the clock's step phase starts at zero at the state's `time`. Nothing else
// carries over from an earlier call: the same inputs give the same bits.
//
// One frame (frameDelta seconds of game time): the physics steps that fall in it, each of
// them the balls' model step (friction and spin, the velocity set) followed by the physics
// step in the order PhysicsWorld.h gives (gravity, contacts, response, motion that never
// passes a surface, separation, sleep, contact-enter reports answered by the contact solver);
// then per ball in rack order the pocket capture, the table bounds and the drop into a
// pocket; then the rest test. The shot ends at the first frame after which the table is at
// rest, or once `maxSeconds` of game time have passed.
//
// The recorder's keyframes are the core's too: after a solved contact the next ball model step
// takes one (at most one per interval), reading every ball's position and velocity off its
// body as the recorder does; the caller hands them to the recorder.
//
// Nothing inside the loop allocates once the scratch lists have grown to the table, but for a
// keyframe's ball list, a contact list or event list longer than its reserve (256 contacts a
// ball, 4,096 events a stroke) and the paths and poses when asked for; nothing logs or reads
// anything but the arguments. The visible roll, shadows and sounds are not the core's: callers
// that draw or play them do that from the outcome.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Shapes.h"
#include "game/rules/Stroke.h"
#include "game/table/BALL.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"

#include <cstdint>
#include <vector>

namespace eng {
class PhysicsWorld;
}

// The ball model's formulas, values in and values out: the per-step friction and spin, and the
// outcomes of a cushion (or pocket) contact and of a ball-ball contact. U_Ball8 and the core
// both call these.
namespace ballmodel {
// One physics step of dt seconds of a rolling ball: the spin record decays, the velocity
// (y = 0) takes friction, roll and cut roll, capped at the highest shot speed.
void Step(U_Ball::SPIN& spin, eng::Vector3& vel, float dt, const BALL_Values& rec);
// A contact with a cushion or a pocket's wall (normal: towards the ball, y = 0); `at` is the
// ball's position, kept as the spin record's last contact.
void Cushion(U_Ball::SPIN& spin, eng::Vector3& vel, eng::Vector3 normal, bool pocket, eng::Vector3 at,
             const BALL_Values& rec);
// A contact of this ball (spin, vel, at) with another (its spin, velocity otherVel, at
// otherAt): this ball's new velocity in vel, the other's in otherOut.
void Ball(U_Ball::SPIN& spin, eng::Vector3& vel, eng::Vector3 at, U_Ball::SPIN& otherSpin,
          eng::Vector3 otherVel, eng::Vector3 otherAt, eng::Vector3 normal, float cutFollow, bool ball8,
          const BALL_Values& rec, eng::Vector3& otherOut);
} // namespace ballmodel

// One solver event and the game time it happened at (the physics step's for contacts, the
// frame's for a ball dropping into a pocket).
struct SimEvent {
    double time;
    U_Ball8::Event e;
};

// The table: its static geometry as the physics world holds it (built by the map loader from
// the table's data file), the physics settings, the ball model's record and the frame-level
// rules of the discipline.
struct SimTable {
    enum class Tag : std::uint8_t { Other, Cushion, Pocket };
    struct Static {
        std::uint32_t id; // orders its pairs, as in the world
        Tag tag;
        eng::geom::WorldShape shape;
        std::vector<eng::geom::Hole> holes;
        bool hasMaterial = false;
        eng::PhysicsMaterial material;
    };
    std::vector<Static> statics; // registration order

    // The physics world's settings.
    eng::Vector3 gravity{0, -98.1f, 0};
    float contactOffset = 0.01f;
    float bounceThreshold = 1.0f;
    int solverIterations = 6;

    BALL_Values rec;         // the ball model's constants
    bool ball8 = false;      // pockets, and the eight-ball contact rules
    bool ballsTagged = true; // the balls' objects carry the "ball" tag (contacts between them count)
    eng::Vector3 boxSize;    // D_MapBox::m_BoxSize: the table bounds
    bool hasBox = true;      // without a map box there are no bounds and no pockets
    std::vector<eng::Vector3> pockets; // pocket centres (eight-ball)
    float pocketRadius = 0;
    float minVelocityY = 0; // eight-ball: the rest test fails while a ball rises faster

    // The grid over the table (x, z) listing, per cell, the statics a sphere there may meet:
    // built by Prepare().
    float gridMinX = 0, gridMinZ = 0, gridCell = 1;
    int gridW = 0, gridH = 0;
    std::vector<int> cellStart, cellItems, planes;

    // The statics of `physics` (its table geometry, tags read from their objects), with the
    // physics settings of the world. `rec` and the frame-level values are left to the caller.
    static SimTable FromWorld(const eng::PhysicsWorld& physics);
    // Bounds and the grid; to be called once the statics are in (FromWorld does).
    void Prepare();
};

// One ball, as the objects hold it. Indices are rack order.
struct SimBall {
    int number = 0;
    bool active = false;  // on the table (its object active, its body in the world)
    std::uint32_t id = 0; // its sphere's collider id
    // The body.
    eng::Vector3 position;
    eng::Quaternion rotation;
    eng::Vector3 velocity, angularVelocity;
    float lowEnergyTime = 0;
    bool sleeping = false;
    bool moved = false;
    float radius = 0; // the collision sphere's
    float mass = 1, drag = 0, angularDrag = 0.05f, maxAngularVelocity = 7, sleepThreshold = 0.005f;
    bool useGravity = true;
    bool hasMaterial = false;
    eng::PhysicsMaterial material;
    // The game's ball (U_Ball).
    eng::Vector3 vel, prevVelocity; // m_Vel, m_PrevVeclocity
    U_Ball::SPIN spin;
    bool proc = true; // m_Proc: the game steers the velocity
    int lastHit = -1; // m_LastHitObj: a ball index, -2 - k for static k, -1 none
    std::vector<int> hitInfo;
};

struct SimState {
    std::vector<SimBall> balls;
    // The physics world's stepping order (ball indices, registration order of the bodies).
    std::vector<int> bodyOrder;
    // Pairs in contact, as PhysicsWorld::ContactKeys gives them.
    std::vector<std::uint64_t> contacts;
    // The solver's first-contact prediction (U_Ball8::SetFirstHit), consumed by the first
    // contact solved.
    bool firstHit = false;
    std::uint8_t firstHitBall = 0;
    eng::Vector3 firstHitNormal, firstHitPoint;
    double time = 0;         // the world's clock at the stroke
    long long stepCount = 0; // the world's physics steps so far (TimeState::fixedStepCount)
    // The shot's recorder: after a solved contact, the next ball model step takes a keyframe
    // of every ball's body, at most one per `keyframeInterval` (counted in physics steps) but
    // the first. Taking one reads the table and changes nothing on it, so a table that records
    // and one that does not (the other device, a trial) play a stroke to the same bits.
    bool contactSolved = false; // U_Ball8::m_BallRecAdd
    bool recording = true;      // a recorder is there and is not replaying
    int keyframeCount = 0;      // taken so far in this shot
    long long keyframeStep = 0; // the step count at the stroke or at the last keyframe
    float keyframeInterval = 0.1f;
};

// One keyframe of the recorder: the balls on the table, `time` after the previous one.
struct SimKeyframe {
    struct Ball {
        int index; // rack order
        eng::Vector3 position;
        U_Ball::SPIN spin; // as SPIN::Clone gives it
        eng::Vector3 velocity;
    };
    float time = 0;
    std::vector<Ball> balls;
};

struct SimStroke {
    int cueBall = 0;              // ball index
    rules::StrokeParams params;   // as the cue plays it
    float cutFollow = 0;          // U_Ball8::CutFollow() for the shot
    bool recordHits = true;       // contact lists are kept (the striking player's own turn)
    float step = 0.0028f;         // physics step
    float frameDelta = 1.0f / 60; // game time per frame
    float maxSeconds = 120;
    bool recordPaths = false;  // every active ball's position after each frame
    bool recordFrames = false; // every ball's pose after each frame (SimOutcome::poses)
};

// One ball after a frame, as a table that shows the stroke draws it.
struct SimPose {
    eng::Vector3 position;
    eng::Quaternion rotation;
    eng::Vector3 velocity;
    float sidePower = 0; // the spin record's m_SpinSidePower (the visible roll leans with it)
    bool active = false;
};

struct SimOutcome {
    SimState state;               // the table at the end (the clock included)
    std::vector<SimEvent> events; // in the order they happened
    std::vector<int> pocketed;    // ball numbers, in order
    std::vector<SimKeyframe> keyframes;
    std::uint64_t steps = 0;
    std::uint64_t movingBallSteps = 0; // sum over the steps of the balls awake in each
    int frames = 0;
    bool stopped = false;
    std::vector<std::vector<eng::Vector3>> paths; // with recordPaths: rack order, per frame
    // With recordFrames: the game time after each frame (the first entry: the stroke, before
    // any step) and, per frame, every ball's pose in rack order (balls.size() a frame).
    std::vector<double> frameTimes;
    std::vector<SimPose> poses;
};

// Scratch space for Simulate, sized by the first strokes and kept: a simulator per thread.
class SimCore {
public:
    SimCore();
    ~SimCore();
    SimCore(const SimCore&) = delete;
    SimCore& operator=(const SimCore&) = delete;

    // Plays the stroke on `state` (not changed) and `table` into `out` (its lists reused).
    void Simulate(const SimState& state, const SimTable& table, const SimStroke& stroke, SimOutcome& out);
    // Bytes held by the scratch space.
    size_t MemoryBytes() const;

    struct Scratch;

private:
    Scratch* m_S;
};
