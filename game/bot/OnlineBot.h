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

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
        int rankingType = -1; // the ranking room type to play (-1: the discipline's first)
        std::uint64_t seed = 1;
        int trials = 12;
        double pace = 4; // game seconds per wall second
        bool printTurns = true;
        std::function<void(const std::string&)> print;
    };

    // What this device saw of one stroke: the striker's table at rest when it reported the
    // result, or the receiver's own replay of the stroke from SHOT on its trial table (from its
    // table as it lay when the stroke came). The two must agree to the bit.
    struct Turn {
        int turn = 0;
        bool mine = false;
        BallPositions table;
    };
    // What this device sent of its strokes: SHOT, the recorder's COLLISION keyframes and the
    // final positions (LAST_BALL_POSITION), the events' encoded contents.
    struct WireBytes {
        std::uint64_t shot = 0, collision = 0, snap = 0;
        int shots = 0, collisions = 0, snaps = 0;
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
    const std::vector<Turn>& Turns() const { return m_Turns; }
    const WireBytes& Sent() const { return m_Bytes; }
    // The purse (U_Photon's account record): chips when the match was chosen, and now; the
    // CHALK_CHIP records the server sent meanwhile.
    std::int64_t ChipsAtSignIn() const { return m_ChipsAtSignIn; }
    std::int64_t Chips() const;
    int ChalkChipCount() const { return m_ChalkChips; }
    // Times the server said the opponent dropped and may come back.
    int OpponentAwayCount() const { return m_OpponentAway; }
    // Whether U_Photon's connection manager is in a room with the table loaded.
    bool InRoom() const;

private:
    enum class Phase { Idle, SigningIn, Choosing, Searching, Playing, Ending, Done, Failed };
    using Clock = std::chrono::steady_clock;

    void Current() const;
    void Fail(const std::string& why);
    void Say(const std::string& line) const;
    void OnEvent(std::uint8_t code, const svc::Value& content);
    void PlayStroke();
    // The wire's view of what this device sends.
    void Sending(std::uint8_t code, const svc::Value& content);
    void ReportingResult();
    void ReplayOpponentStroke(const svc::Dict& shot);
    BallPositions Table() const;
    std::vector<ShotSimulator::BallState> Balls() const;
    std::vector<bool> Asleep() const;

    Options m_O;
    std::unique_ptr<PracticeDriver> m_Driver;
    class TrialThread;
    std::unique_ptr<TrialThread> m_Trial; // the chooser's trial table, on a thread of its own
    class Wire;
    std::unique_ptr<Wire> m_Wire; // the connection manager's wire, seen on its way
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
    std::vector<Turn> m_Turns;
    WireBytes m_Bytes;
    std::int64_t m_ChipsAtSignIn = -1;
    int m_ChalkChips = 0;
    int m_OpponentAway = 0;
    Clock::time_point m_EndingSince{};
    bool m_PurseAfterResult = false;
    bool m_UserInfoSeen = false; // the account record (and its purse) has come
};

// The strokes of a match that one bot struck and the other replayed, compared to the bit: the
// striker's table at rest against the replay (read both once their threads are done).
struct TableCheck {
    int checked = 0;
    std::vector<int> differed; // the turns whose tables differed
    int unreplayed = 0;        // strokes the other device did not replay (the opening four-ball
                               // throw's table is known there only as keyframes, a rejoin)
};
TableCheck CompareTables(const std::vector<OnlineBot::Turn>& a, const std::vector<OnlineBot::Turn>& b);

// One OnlineBot on a thread of its own (its World's singletons belong to that thread), made
// there and stepped until it is done, fails, the time runs out or Stop is called; what it saw
// stays readable after the thread ends.
class OnlineBotThread {
public:
    struct Record {
        std::string id;
        std::string error; // empty when the bot finished
        std::vector<J_TurnNext> nexts;
        std::optional<J_MatchResult> result;
        std::map<std::string, int> shown;
        std::vector<OnlineBot::Turn> turns;
        OnlineBot::WireBytes sent;
        int strokes = 0;
        std::int64_t chipsAtSignIn = -1, chips = -1;
        int chalkChips = 0;
        int opponentAway = 0;
    };

    OnlineBotThread(OnlineBot::Options options, double seconds);
    ~OnlineBotThread(); // stops the bot and waits for its thread
    OnlineBotThread(const OnlineBotThread&) = delete;
    OnlineBotThread& operator=(const OnlineBotThread&) = delete;

    // Read while it runs.
    bool InRoom() const { return m_InRoom; }
    bool InMatch() const { return m_InMatch; }
    int TurnsSeen() const { return m_TurnsSeen; }
    bool Over() const { return m_Over; }
    void Stop() { m_Stop = true; }
    // Waits for the thread to end.
    const Record& Wait();

private:
    std::atomic<bool> m_InRoom{false}, m_InMatch{false}, m_Over{false}, m_Stop{false};
    std::atomic<int> m_TurnsSeen{0};
    Record m_Record;
    std::thread m_Thread;
};

} // namespace bot
