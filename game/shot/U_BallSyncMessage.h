#pragma once
// The ball events that the striking device announces and sends to the other device, where they
// are shown at the matching moment of the replay. Events about the whole turn (a foul, a point,
// and four-ball bank shots) show at once; the others wait in a queue and each shows at its
// delay after the one before (the first after the replayed stroke), as they happened on the
// striking device.
//
// m_Time is the queue's reference time: 0 while it is paused (a shot has arrived, its replay has
// not struck yet), else the game time of the replayed stroke or of the last event shown.

#include "engine/math/Vector3.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"

#include <deque>
#include <optional>

class U_BallSyncMessage : public L_SingletonNULL<U_BallSyncMessage> {
public:
    enum class MESSAGE : int {
        CUSHION3 = 0,
        BANKSHOT = 1,
        BANKSHOT3 = 2,
        FOUL = 3,
        FOUL_DELAYED = 4,
        POINT = 5,
        HIT = 6,
        HIT_CUSHION = 7,
    };

    // A message's values as received: a number (the run, the cushion count) and a table point.
    struct VALUE {
        std::optional<int> m_Int;
        std::optional<eng::Vector3> m_Pos;
    };
    struct INFO {
        MESSAGE m_Id = MESSAGE::FOUL;
        VALUE m_Value, m_Value2;
        float m_Delay = 0;
    };

    std::deque<INFO> m_Info;
    float m_Time = 0;

    static const char* Name(MESSAGE Id);
    // Whether a message shows at once on arrival (the rest wait in the queue).
    static bool ShownAtOnce(MESSAGE Id);
    void Add(MESSAGE Id, float Delay, VALUE Value = {}, VALUE Value2 = {});
    // Shows a message now: a toast or a floating text.
    void Show(const INFO& Info);

    void Start() override;

private:
    eng::Task IE_Update();
};
