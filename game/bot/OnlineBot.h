#pragma once
// A headless player through the game's own objects: a World of its own with the table scene and
// its HUD (PracticeDriver's world, scenes and HUD operations) and the persistent holder with the
// game state, the connection manager and the online client. It signs in with U_Photon's Login as
// a guest, fills the match's U_GameType as the match selection does (ranking: a room of the
// server's GET_GAME_TYPES, after the chalk check; friendly and private: the match selection's
// points), loads the table through U_State.LoadMap, whose HUD searches for the opponent, and
// plays its turns by the HUD operations a player's touches reach: the cue's heading, the spin
// control, the power and the cut/follow slider, the shot button, and the ball-in-hand placement.
// Everything else — the room wait, the ready popup, the stroke's events, the judgement, the
// replay of the opponent's stroke, the turn messages — is the online client's own.
//
// Game time runs at `pace` times the wall clock (the shot clock and every wait are game time,
// so a faster pace only plays faster).

#include "game/bot/BotClient.h"
#include "game/bot/BotTable.h"
#include "game/bot/ShotChooser.h"
#include "game/online/records/J_MatchResult.h"
#include "game/online/records/J_TurnNext.h"
#include "game/scenes/PracticeDriver.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bot {

class OnlineBot {
public:
    struct Options {
        std::string server; // "ws://host:port/"
        std::string userId; // the guest id
        Discipline discipline = Discipline::Cushion3;
        MatchKind kind = MatchKind::Ranking;
        std::string code;
        std::uint64_t seed = 1;
        int trials = 12;
        double pace = 4; // game seconds per wall second
        bool printTurns = true;
        std::function<void(const std::string&)> print;
    };

    explicit OnlineBot(Options options);
    ~OnlineBot();
    OnlineBot(const OnlineBot&) = delete;
    OnlineBot& operator=(const OnlineBot&) = delete;

    void Start();
    // Frames up to the paced game time, and the bot's move when it has one.
    void Step();

    bool Done() const { return m_Phase == Phase::Done; }
    bool Failed() const { return m_Phase == Phase::Failed; }
    const std::string& Error() const { return m_Error; }
    const std::string& UserId() const { return m_O.userId; }
    bool InMatch() const { return m_Phase == Phase::Playing; }
    int Strokes() const { return m_Strokes; }
    const std::vector<J_TurnNext>& TurnNexts() const { return m_Nexts; }
    const std::optional<J_MatchResult>& Result() const { return m_Result; }
    // The scores the HUD showed for each player when the result came (four-ball in tens).
    const std::map<std::string, int>& ShownPoints() const { return m_Shown; }

private:
    enum class Phase { Idle, SigningIn, Choosing, Searching, Playing, Done, Failed };
    using Clock = std::chrono::steady_clock;

    void Current() const;
    void Fail(const std::string& why);
    void Say(const std::string& line) const;
    void OnEvent(std::uint8_t code, const svc::Value& content);
    void PlayStroke();

    Options m_O;
    std::unique_ptr<PracticeDriver> m_Driver;
    class TrialThread;
    std::unique_ptr<TrialThread> m_Trial; // the chooser's trial table, on a thread of its own
    eng::Random m_Random;
    Phase m_Phase = Phase::Idle;
    std::string m_Error;
    Clock::time_point m_Started{}, m_PhaseSince{};
    double m_GameStart = 0;
    std::vector<J_TurnNext> m_Nexts;
    std::optional<J_MatchResult> m_Result;
    std::map<std::string, int> m_Shown;
    std::string m_Striker;
    int m_TurnCount = 0;
    int m_Strokes = 0;
    int m_LastStrokeTurn = -1;
};

} // namespace bot
