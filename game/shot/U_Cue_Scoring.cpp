// The cue's half of the scoring: the carom checks of the cue ball's contact list, the live
// announcements while the balls run, and the turn's result once they have stopped (in a
// network match sent to the server after the replay on the other device has caught up).

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/ui/Localization.h"
#include "game/menus/U_Toast.h"
#include "game/online/U_Photon.h"
#include "game/online/records/J_TurnResult.h"
#include "game/rules/CaromScoring.h"
#include "game/shot/U_BallSyncMessage.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/MatchLink.h"
#include "game/state/TableControls.h"
#include "game/state/TableView.h"
#include "game/state/U_State.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"
#include "game/util/DS_Sound.h"

#include <string>

namespace {

using MESSAGE = U_BallSyncMessage::MESSAGE;

// The delay of the "3cushion" sound is a matter of taste, not of the simulation: its own
// generator, seeded once per thread.
float SoundDelay() {
    static thread_local eng::Random random(0x3C05u);
    return random.Range(0.2f, 0.5f);
}

bool InPractice() {
    U_State* s = U_State::S();
    return s && s->m_SingleGame;
}

bool NetworkMatchStarted() {
    U_State* s = U_State::S();
    return s && s->m_NetworkGamePlaying && s->m_MatchStart;
}

void Toast(const std::string& text) {
    if (U_Toast* t = U_Toast::S()) t->Show(text, false);
}

void ToastKey(std::string_view key) {
    Toast(eng::Localization::Get(key));
}

// The ball event for the other device, with up to two values.
void SendBallSync(MESSAGE id, const svc::Value& value = {}, const svc::Value& value2 = {}) {
    MatchLink::Get().Send_BallSyncMessage(static_cast<int>(id), value, value2);
}

// A floating text over a table point, drawn by the HUD's effect messages.
void EffectMsg(eng::Vector3 pos, const std::string& text) {
    TableView::Get().ShowEffectMsg(pos, text);
}

// Whether the player whose turn marker is lit is still outside the four-ball final phase.
bool FoulMessagesDue() {
    return TableView::Get().IsShowFoulMessage_4Ball();
}

// Gives the text key of the three named points and null for any other result, so callers also use
// it to ask whether there is a named point at all.
const char* PointKey(CUSHION r) {
    switch (r) {
    case CUSHION::CUSHION:
        return "R_CUSHION";
    case CUSHION::BANKSHOT:
        return "R_BANKSHOT";
    case CUSHION::BANKSHOT3:
        return "R_3BANKSHOT";
    default:
        return nullptr;
    }
}

// Whatever is neither of the first two falls through to BANKSHOT3, so call this only after
// PointKey has returned a key.
MESSAGE PointMessage(CUSHION r) {
    return r == CUSHION::CUSHION    ? MESSAGE::CUSHION3
           : r == CUSHION::BANKSHOT ? MESSAGE::BANKSHOT
                                    : MESSAGE::BANKSHOT3;
}

} // namespace

CUSHION U_Cue::CheckCushion3(const U_Ball& Ball) {
    const CUSHION result = carom::CheckCushion3(Ball.m_HitInfo);
    if (result == CUSHION::FOUL) eng::Log::Info("파울");
    return result;
}

CUSHION U_Cue::CheckBall4(const U_Ball& Ball, bool FinalCheck) {
    return carom::CheckBall4(Ball.m_HitInfo, U_Ball8::S()->m_ResultCheckCount, FinalCheck ? 0 : 1);
}

void U_Cue::FoulToast() {
    Toast(eng::Localization::Get("FOUL") + "!");
}

// Judges the contact list afresh at each contact of the struck ball. Contacts of other balls are
// ignored, and so is everything after an announced three-cushion point until Strike clears the
// flag.
void U_Cue::AnnounceHit(U_Ball& Ball, U_Ball* Other) {
    if (m_ShowResultEffect || m_Target.Get() != &Ball) return;
    if (Other) {
        if (T_BallPosition::IsCushion3()) {
            CUSHION r = CheckCushion3(Ball);
            const char* key = PointKey(r);
            // No point yet; a later contact in the same stroke may still complete one, so the flag
            // stays clear.
            if (!key) return;
            SendBallSync(PointMessage(r));
            std::string text = eng::Localization::Get(key);
            Toast(text);
            EffectMsg(Other->transform()->position(), text);
            if (!InPractice() && Existing<DS_Sound>()) DS_Sound::S()->PlaySFX("3cushion", SoundDelay(), 1.0f);
            // Only the three-cushion game sets this. Four-ball and eight-ball can announce several
            // contacts in one stroke.
            m_ShowResultEffect = true;
        } else if (T_BallPosition::IsBall4()) {
            CUSHION r = CheckBall4(Ball, false);
            if (r == CUSHION::BALL4_FOUL_HIT_OTHER) {
                if (FoulMessagesDue()) {
                    FoulToast();
                    SendBallSync(MESSAGE::FOUL_DELAYED);
                }
            } else if (static_cast<int>(r) >= 0) {
                // A result of 0 is also shown as a hit here, although the final check counts only
                // results above 0 as a point.
                eng::Vector3 pos = Other->transform()->position();
                EffectMsg(pos, "HIT");
                SendBallSync(MESSAGE::HIT, pos);
            }
        } else if (T_BallPosition::IsBall8()) {
            // The 1 asks for the check during the run, the 0 in CheckCushionScore for the one at
            // rest. Only fouls that a contact already settles are announced here.
            CUSHION r = U_Ball8::S()->CheckBall8(Ball, 1);
            if (r == CUSHION::BALL8_FOUL_HIT_8 || r == CUSHION::BALL8_FOUL_HIT_OTHER ||
                r == CUSHION::BALL8_IN_WHITE) {
                FoulToast();
                SendBallSync(MESSAGE::FOUL_DELAYED);
            }
        }
        return;
    }
    // The list already holds this contact, so the third cushion is shown with the number 3, not 2.
    int count = carom::CushionCount(Ball.m_HitInfo);
    eng::Vector3 pos = Ball.transform()->position();
    auto cushionText = [&] { return eng::Format("{0} {1}", {count, eng::Localization::Get("CUSHION")}); };
    if (T_BallPosition::IsCushion3()) {
        EffectMsg(pos, cushionText());
        // Count and place travel with the message, so the other device can show the same text
        // without judging the contacts itself.
        SendBallSync(MESSAGE::HIT_CUSHION, count, pos);
    } else if (T_BallPosition::IsBall4() && NetworkMatchStarted() && !FoulMessagesDue()) {
        // In four-ball, cushions are counted on screen only in a started network match and only
        // once foul messages are no longer due, which is the final phase.
        CUSHION r = CheckBall4(Ball, false);
        // A plain FOUL passes as well, so the cushion count is shown even while the list does not
        // amount to a point; other negative results stay silent.
        if (static_cast<int>(r) >= 0 || r == CUSHION::FOUL) {
            EffectMsg(pos, cushionText());
            SendBallSync(MESSAGE::HIT_CUSHION, count, pos);
        }
    }
}

void U_Cue::CheckCushionScore() {
    U_State* state = U_State::S();
    // Only the player in turn judges; during a replayed stroke of the opponent this returns
    // without touching m_LastResult or m_ResultCount.
    if (m_DontCheckCushion || !state || !state->m_MyTurn) return;
    CUSHION result = CUSHION::NONE;
    T_BallPosition* rack = Existing<T_BallPosition>();
    if (T_BallPosition::IsBall8()) {
        // Eight-ball is judged on the white ball of the rack, the two carom games on m_Target.
        U_Ball* cueBall = rack ? rack->GetWhiteBall() : nullptr;
        if (cueBall) result = U_Ball8::S()->CheckBall8(*cueBall, 0);
        // These three are announced only at rest. They do not overlap with the fouls in
        // AnnounceHit, so no foul is shown twice.
        if (result == CUSHION::BALL8_FOUL_NOTHIT_CUSHION || result == CUSHION::BALL8_FOUL_NOTHIT ||
            result == CUSHION::BALL8_OPEN_IN_8) {
            FoulToast();
            SendBallSync(MESSAGE::FOUL);
        }
    } else if (T_BallPosition::IsBall4()) {
        if (m_Target) result = CheckBall4(*m_Target, true);
        // Any result of 0 or less ends the run, including NONE when there is no target ball; the
        // foul text is shown for BALL4_FOUL alone.
        if (static_cast<int>(result) <= 0) {
            state->m_Ball4_Point = 0;
            if (result == CUSHION::BALL4_FOUL && FoulMessagesDue()) {
                FoulToast();
                SendBallSync(MESSAGE::FOUL);
            }
        } else {
            const int winPoint = U_Photon::S() ? U_Photon::S()->m_GameType.m_WinPoint : 0;
            // While points still add to the run, the text shows its length: with m_Ball4_Point at
            // 2, this point makes it 3 and the toast reads 3 with the word for point. Otherwise
            // the kind of point is named, if it has a name.
            if (carom::Ball4PointAddsToRun(state->m_PenaltyShots, state->m_MyPoints, winPoint)) {
                state->m_Ball4_Point += 1;
                Toast(eng::Format("{0} {1}", {state->m_Ball4_Point, eng::Localization::Get("POINT")}));
                SendBallSync(MESSAGE::POINT, static_cast<uint8_t>(state->m_Ball4_Point));
            } else if (const char* key = PointKey(result)) {
                ToastKey(key);
                SendBallSync(PointMessage(result));
            } else {
                Toast(""); // a direct, one- or two-cushion point in the final phase shows nothing
            }
        }
    } else if (T_BallPosition::IsCushion3()) {
        // No text here, because AnnounceHit has already shown a three-cushion point at the contact
        // that completed it.
        if (m_Target) result = CheckCushion3(*m_Target);
    }
    eng::Log::Info(std::string("Result : ") + CushionName(result));
    m_LastResult = result;
    // The count rises even when the result repeats, so a reader can tell a new judgement from the
    // old one.
    m_ResultCount += 1;
    // Practice is told only whether the shot scored: 0 and the negative fouls both count as a
    // miss.
    if (state->m_SingleGame) TableControls::Get().Update_Single(static_cast<int>(result) > 0);
    if (NetworkMatchStarted() && state->m_MyTurn) StartCoroutine(SendResult(result));
}

eng::Task U_Cue::SendResult(CUSHION Result) {
    U_Photon* photon = U_Photon::S();
    // The result waits for the sync delay plus the result delay, or 1.2 seconds when there is no
    // online object to ask.
    float delay = photon ? photon->m_BallSync + photon->m_BallResultDelay : 1.2f;
    co_await eng::WaitForSeconds(delay);
    U_State* state = U_State::S();
    // The turn may have moved on during the wait. A stroke of turn 7 sends nothing once
    // m_TurnCount is 8, so an old result is not booked to the new turn.
    if (!state || state->m_CurTurnCount != state->m_TurnCount) co_return;
    J_TurnResult record{.Cushion = static_cast<int>(Result), .TurnCount = state->m_CurTurnCount};
    // The pocketed balls go along only in eight-ball; in the carom games the field keeps its
    // default.
    if (T_BallPosition::IsBall8()) record.Balls = U_Ball8::S()->m_InPocketBallsTotal;
    MatchLink::Get().Send_Turn_Result(record);
}
