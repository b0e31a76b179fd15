#pragma once
// A stroke played by the simulation core (game/table/SimCore.h) and then shown.
//
// The cue's stroke (U_Cue) hands the table to the core the moment the cue ball is struck: the
// core plays the stroke to rest at once, at the table's physics step and in frames of
// `m_FrameTime` game time whatever the screen's frame rate, so the same stroke on the same table
// ends the same on every device. The table then shows the outcome in game time. Each frame sets
// the balls to the core's frame that is due, and the balls take no step of their own meanwhile
// (T_BallPosition::m_CoreShotShowing). What the frames set off happens as its time comes: the
// contact sounds, the contact lists and their announcements, the recorder's keyframes (sent to
// the other device as they are taken), and the balls dropping into pockets. The last frame writes
// the table back as the frames left it: bodies, the balls' game fields, the solver's flags, the
// recorder's step count and the physics world's contacts. The rest test then closes the turn as
// it would after the ball objects' own frames.
//
//   U_CoreShot* shot = Existing<U_CoreShot>();
//   if (!shot || !shot->Play(params, cueBall)) ...; // the ball objects' own frames play it
//
// The other device plays the striker's stroke the same way; while each keyframe the striker
// sends is the core's own to the bit, the replay has nothing to snap (U_BallRec::UpdateBalls
// asks Agrees); at the first that is not, the replay snaps to it and goes on in the ball
// objects' frames, as it did before the core.
//
// Not through the core: a stroke during a ball-in-hand placement (the placement holds the other
// balls), the four-ball opening throw, and a table without this component or with it disabled.
// Whoever takes the balls over while a stroke is shown (a new stroke, a ball put somewhere, a
// restart) ends the showing where it is, with no write-back; so does a ball moved or taken off
// the table by anything but the showing. The balls the taker left alone then stop where they
// stand.
//
// The same component writes the outcome back at once for a simulator (ShotSimulator: Finish)
// and builds the core's inputs from the table's objects (Table, CoreState, CoreStroke).

#include "game/base/Singletons.h"
#include "game/rules/Stroke.h"
#include "game/shot/U_BallRec.h"
#include "game/table/SimCore.h"

#include <optional>
#include <vector>

namespace eng {
class Collider;
}
class T_BallPosition;
class U_Ball;

class U_CoreShot : public L_SingletonNULL<U_CoreShot> {
public:
    float m_FrameTime = 1.0f / 60; // game time per frame of the core (the rest test's frames)
    float m_MaxSeconds = 120;      // a stroke still moving after this much game time ends
    bool m_RecordPaths = false;    // the core keeps every ball's position per frame (tools)
    bool m_ShowFrames = true;      // the core keeps every ball's pose per frame, to show them
                                   // (a simulator that writes the outcome back at once needs none)

    // The table as the core sees it: its statics as the physics world holds them (taken once
    // per rack), with what may change between strokes read again (the materials, the ball
    // record, the discipline's frame rules).
    const SimTable& Table();
    // The balls and the clock as they stand, for the core.
    SimState CoreState();
    // The core's stroke for a stroke of these parameters on this cue ball, with the table's
    // physics step and frames of m_FrameTime.
    SimStroke CoreStroke(const rules::StrokeParams& params, const U_Ball& cueBall);

    // Plays the stroke just struck on `cueBall` (U_Ball::Storke has run) through the core and
    // starts showing it. False, with nothing changed, when the core does not play it (see
    // above) or the table has no ball record. A `replay` is the other device's stroke played
    // here: its cut/follow is the recorder's, and its keyframes are not this device's to record
    // but stand for the striker's (Agrees).
    bool Play(const rules::StrokeParams& params, U_Ball& cueBall, bool replay = false);
    // Whether the striker's keyframe `k` of the replay shown last is the core's own, to the bit
    // (every ball on the table with its position and velocity): then the replay need not snap
    // to it. False once that showing was taken over, or after Forget.
    bool Agrees(size_t k, const U_BallRec::INFO& keyframe) const;
    // The replay snaps to the striker's keyframe `k`, which the core did not take: the showing
    // ends now, with no write-back, the balls' spin records the core's at that keyframe (no
    // keyframe carries them), and the replay's keyframes are forgotten.
    void Abandon(size_t k);
    void Forget() { m_ReplayKept = false; }
    // Starts showing an outcome the caller worked out for `start` (a test, a benchmark).
    void Show(const SimState& start, const SimOutcome& outcome);
    // A stroke is being shown.
    bool Showing() const { return m_Showing; }
    // Everything still to come of the stroke shown happens now, and the table is written back.
    void Finish();
    // The stroke shown last: its inputs and the core's outcome.
    const SimState& StartState() const { return m_Start; }
    const SimOutcome& Outcome() const { return m_Outcome; }
    size_t CoreMemoryBytes() const { return m_Core.MemoryBytes(); }

    void Update() override;
    // Turned off while a stroke is shown: everything still to come happens now (Finish).
    void OnDisable() override;

private:
    SimCore m_Core;
    std::optional<SimTable> m_Table;
    eng::Ref<T_BallPosition> m_TableRack;               // the rack m_Table was taken for
    std::vector<const eng::Collider*> m_TableColliders; // per static of m_Table
    SimState m_Start;
    SimOutcome m_Outcome;

    // The showing: the next frame, event and keyframe due, and what the showing left on each
    // ball (to notice a ball taken over).
    bool m_Showing = false;
    bool m_Replay = false;     // the showing is the other device's stroke
    bool m_ReplayKept = false; // its keyframes stand for the striker's
    double m_Time0 = 0;
    size_t m_Frame = 0, m_Event = 0, m_Keyframe = 0;
    double m_KeyframeDue = 0;
    std::vector<bool> m_Dropped, m_OnTable;
    std::vector<eng::Vector3> m_Shown;

    T_BallPosition* Rack() const;
    size_t IndexOf(int number) const; // rack order, SIZE_MAX for none
    void Begin();
    bool TakenOver() const;
    void ShowFrame(size_t frame);
    // Events and keyframes up to game time `until` (absolute), in the order they happened.
    void HappenUntil(double until);
    void Happen(const SimEvent& e);
    void WriteBall(size_t i);
    void WriteBack();
    void Release(); // taken over: the balls still held stop where they stand
    void Stop();
};
