#pragma once
// One ball on the table: a behaviour on an object with a Rigidbody and a SphereCollider. The
// physics layer moves the body and reports contacts; the ball takes its motion over at three
// points: each physics step it replaces the body's velocity by the solver's friction and spin
// model (U_Ball8), on each new contact it restores its velocity from before the contact and
// lets the solver answer, and each frame it turns its visible model, notices pockets and puts
// back a ball that left the table. It keeps the contact list of the shot (`m_HitInfo`: the other
// ball's number per ball contact, 255 per cushion or pocket contact) that the scoring reads.

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/L_Behaviour.h"
#include "game/rules/Stroke.h"

#include <string>
#include <vector>

class U_Cue;
class U_Ball8;
class BALL;
struct BALL_Values;

class U_Ball : public L_Behaviour {
public:
    // The spin record: one per ball.
    struct SPIN {
        int m_Idx = 0;             // contacts solved since the stroke
        eng::Vector3 m_SpinRoll;   // direction the roll drives the ball
        float m_SpinRollPower = 0; // > 0 follow, < 0 draw
        float m_SpinSidePower = 0; // > 0 when struck right of centre
        eng::Vector3 m_CDir;       // cut roll left by a cushion: direction
        float m_CRoll = 0;         // and strength
        eng::Vector3 m_PrevHitPos; // local position at the stroke or the last ball contact

        // Everything 0 except m_PrevHitPos.
        void Reset();
        // A copy of every field, m_Idx starting again at 0 (for the recorder).
        SPIN Clone() const;
        // Decay over one physics step of dt seconds, with the table's constants.
        void Update(float DeltaTime);
        void Update(float DeltaTime, const BALL_Values& rec); // in SimCore.cpp, beside the model step
    };

    // One contact, built on contact and handed at once to the solver.
    struct HIT {
        eng::GameObject* m_This = nullptr;
        eng::GameObject* m_Other = nullptr;
        U_Ball* m_ThisBall = nullptr;
        U_Ball* m_OtherBall = nullptr; // none for a cushion or pocket
        eng::Vector3 m_Normal;         // the contact normal with y = 0 (not renormalised)
        eng::Vector3 m_Point;
        eng::Vector3 m_ThisVelocity; // both balls' velocities before the contact
        eng::Vector3 m_OtherVelocity;

        HIT() = default;
        // Resets both balls' m_Vel to their velocity before the contact; on a carom table a
        // cushion normal gets whole-number components (halves to even).
        HIT(eng::GameObject* This, eng::GameObject* Other, eng::Vector3 normal, eng::Vector3 point);
    };

    int m_BallNumber = 0;
    eng::Vector3 m_Vel; // the game's velocity; y is 0 during a step
    SPIN m_Spin;
    eng::Ref<eng::GameObject> m_LastHitObj;
    std::vector<int> m_HitInfo;
    float m_SpinAxisY = 0;
    eng::Vector3 RollAxis;
    eng::Ref<eng::GameObject> m_Shadow; // the shadow under the ball
    eng::Ref<eng::Transform> m_Ball;    // the visible model (it turns; the body does not)
    float m_SpinRotMag = 0.9f;
    bool m_Proc = true;           // the game steers this ball's velocity
    eng::Vector3 m_PrevVeclocity; // body velocity at the end of the last physics step
    // The model's material: a name until balls are drawn.
    std::string m_Material;

    void Storke(const rules::StrokeParams& Stroke);
    // A shot begins (the stroke, the four-ball throw): the world's physics steps are counted
    // from this frame and every contact but the balls' rest on the bed begins afresh, so the
    // same shot on the same table gives the same bits whatever the world did before. The
    // table's frame work (pockets, bounds) waits for the shot's first physics step: a stroke
    // played inside a frame (the shot button) then meets it where a stroke played between
    // frames (a simulator) does.
    static void BeginShot(eng::World& world);
    void SetVelocity(eng::Vector3 V);
    void SetPosition(eng::Vector3 P);
    void Stop();
    void SetBall(int number, const std::string& material);
    void SetNumberUP();
    bool IsActive() const;
    void AddHitInfo(U_Ball* Obj, int BallType);
    float GetHitLength();
    bool IsCollisionStay(eng::Transform* OtherBall);

    // Lifecycle.
    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const eng::Collision& collision) override;
    // The shadow, the visible roll, then the table's frame work: an eight-ball ball within a
    // pocket's reach rolls free of the model, a ball past the table's bounds comes back, and a
    // ball that has dropped into a pocket goes off the table.
    void LateUpdate() override;

    eng::Rigidbody* Body() { return RB<eng::Rigidbody>(); }

private:
    U_Ball8* Solver();
    eng::Ref<U_Ball8> m_Solver;
};
