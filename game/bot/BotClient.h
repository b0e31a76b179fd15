#pragma once
// A headless player of online matches. It signs in on the master server as a guest, picks the
// match it was asked for (a ranking room of its discipline from the server's GET_GAME_TYPES, or
// a friendly or private match as the match selection builds them), finds or opens the room
// ("Ranking2", "C0" the U_GameType text), goes through the start handshake and plays its turns:
// its own strokes chosen by the shot chooser and played on its BotTable, the opponent's strokes
// replayed on the same table from their SHOT, the final ball positions (LAST_BALL_POSITION)
// sent after its own turns and checked against its replay after the opponent's. The game server
// keeps the score; the bot follows its TURN_NEXT and prints one line per turn and one per match.
//
// It speaks to the service through its own svc::ServiceClient, at the wire level (see README).
// Everything runs on the caller's thread: Step() pumps the connection and advances the bot, and
// never blocks for long (a stroke's simulation is the longest step).

#include "game/bot/BotTable.h"
#include "game/bot/ShotChooser.h"
#include "game/online/records/J_GameType.h"
#include "game/online/records/J_MatchResult.h"
#include "game/online/records/J_MatchStart.h"
#include "game/online/records/J_TurnNext.h"
#include "game/online/records/J_TurnResult.h"
#include "game/online/records/U_GameType.h"
#include "game/online/service/ServiceClient.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bot {

class CuttableTransport;

enum class MatchKind { Ranking, Friendly, Private };

// "three-cushion", "four-ball", "eight-ball"; and back (none for another text).
const char* DisciplineName(Discipline d);
std::optional<Discipline> DisciplineFromName(const std::string& name);
const char* MatchKindName(MatchKind k);
std::optional<MatchKind> MatchKindFromName(const std::string& name);

// The matchmaking key of a friendly or private match of that discipline, with the points to
// win the match selection gives them (three-cushion 5 friendly / 10 private, four-ball 10,
// eight-ball 5) and its shot time.
U_GameType FriendlyGameType(Discipline d, int matchVersion, const std::string& privateCode = {});
// The ranking match of a room type of that discipline the server offers (`type`, or the first
// when it is -1); none when it offers no such room.
std::optional<U_GameType> RankingGameType(const J_GameType& offered, Discipline d, int matchVersion,
                                          int type = -1);

class BotClient : public svc::ServiceListener {
public:
    struct Options {
        std::string server; // the master's address, "ws://host:port/"
        std::string userId; // the guest id the bot signs in with
        Discipline discipline = Discipline::Cushion3;
        MatchKind kind = MatchKind::Ranking;
        std::string code;          // a private match's numeric code
        int rankingType = -1;      // the ranking room type to play (-1: the discipline's first)
        std::uint64_t seed = 1;    // the chooser's generator
        int matches = 1;           // matches to play before the bot is done
        int matchVersion = 1;      // part of the matchmaking key
        int versionCode = 100;     // the build's version code sent at sign-in
        int trials = 24;           // candidates the judge may try per stroke (1: no judge)
        double thinkSeconds = 0.2; // the pause before a stroke, as a player aims
        double readySeconds = 0.5; // the ready popup's time before MATCH_START
        // The wait between judging a stroke and reporting it (TURN_RESULT), as the cue waits for
        // the other device's delayed replay.
        double resultDelaySeconds = 0.3;
        // The room wait for an opponent (the remote settings' bounds): a random time between
        // these, clamped to 1..60 s; then the room is closed and the search starts over.
        double roomWaitMin = 10, roomWaitMax = 15;
        double roomWaitMinPrivate = 1, roomWaitMaxPrivate = 3;
        bool printTurns = true;                         // print each turn as it is judged
        std::function<void(const std::string&)> print;  // where the lines go (none: nowhere)
        svc::ServiceClient::TransportFactory transport; // none: the WebSocket transport
    };

    // What the bot saw of one turn.
    struct Turn {
        int turn = 0;
        std::string striker;
        bool mine = false;              // this bot struck it
        bool replayed = false;          // the opponent's stroke was replayed here
        CUSHION result = CUSHION::NONE; // this bot's judgement of its own stroke
        BallPositions table;            // the table at rest after the stroke (before any reset or snap)
        std::optional<J_TurnNext> next; // the server's answer
    };

    explicit BotClient(Options options);
    ~BotClient() override;

    void Start();
    // One pass: the connection's messages, then whatever the bot has to do now.
    void Step();

    bool Done() const { return m_Phase == Phase::Done; }
    bool Failed() const { return m_Phase == Phase::Failed; }
    const std::string& Error() const { return m_Error; }
    const std::string& UserId() const { return m_O.userId; }
    bool InMatch() const { return m_Phase == Phase::Playing; }
    bool InRoom() const { return m_Client.InRoom(); }
    int CurrentTurn() const { return m_TurnCount; }
    bool MyTurn() const { return m_Striker == m_O.userId; }
    bool Shooting() const { return m_ShotSent; }

    // The record of the current (or last) match.
    const std::vector<Turn>& Turns() const { return m_Turns; }
    const std::vector<J_TurnNext>& TurnNexts() const { return m_Nexts; }
    const std::optional<J_MatchResult>& Result() const { return m_Result; }
    const J_MatchStart& MatchStart() const { return m_Start; }
    const U_GameType& GameType() const { return m_GameType; }
    int MatchesFinished() const { return m_MatchesFinished; }
    // The purse: chips at sign-in, and the last CHALK_CHIP's.
    std::int64_t ChipsAtSignIn() const { return m_ChipsAtSignIn; }
    std::int64_t Chips() const { return m_Chips; }
    int ChalkChipCount() const { return m_ChalkChips; }
    // Snaps checked against this bot's replay, and those that differed in any bit.
    int SnapsChecked() const { return m_SnapsChecked; }
    int Desyncs() const { return m_Desyncs; }
    int Rejoins() const { return m_Rejoins; }
    // Times the server said the opponent dropped and may come back.
    int OpponentAwayCount() const { return m_OpponentAwayCount; }
    // What this bot's strokes cost on the wire: the SHOT events' bytes, and the final ball
    // positions' (LAST_BALL_POSITION) it sent after its turns.
    std::uint64_t ShotBytes() const { return m_ShotBytes; }
    int ShotsSent() const { return m_ShotsSent; }
    std::uint64_t SnapBytes() const { return m_SnapBytes; }
    int SnapsSent() const { return m_SnapsSent; }
    const std::string& AccountToken() const { return m_Client.Auth.AccountToken; }

    // Tests: the socket is cut as a network failure would (no close handshake, no leave); the
    // bot rejoins as after any lost connection.
    void CutConnection();
    svc::ServiceClient& Client() { return m_Client; }

    // ServiceListener
    void OnJoinedLobby() override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;
    void OnJoinRandomFailed(std::int32_t code, const std::string& message) override;
    void OnJoinRoomFailed(std::int32_t code, const std::string& message) override;
    void OnCreateRoomFailed(std::int32_t code, const std::string& message) override;
    void OnDisconnected(const std::string& cause) override;
    void OnCustomAuthenticationFailed(const std::string& reason) override;
    void OnAccountTokenIssued(const std::string& token) override;
    void OnPlayerLeftRoom(const svc::Player& player, bool inactive) override;

private:
    enum class Phase { Idle, SigningIn, Lobby, Searching, InRoom, Playing, Ending, Done, Failed };
    using Clock = std::chrono::steady_clock;

    void OnEvent(std::uint8_t code, const svc::Value& content, int sender);
    void Fail(const std::string& why);
    void Say(const std::string& line) const;
    bool Op(int code, svc::Dict more = {});
    void Search();
    void OnMatchStart(const J_MatchStart& start);
    void OnTurnNext(const J_TurnNext& next);
    void OnShot(const svc::Dict& shot);
    void OnLastBallPosition(const svc::Dict& snap);
    void OnMatchResult(const J_MatchResult& result);
    void PlayMyTurn();
    void AfterTurn(const J_TurnNext& next);
    void SendSnap();
    int CueBallOf(bool whiteBall) const;
    BotTable::Rules MyRules() const;
    ball8::BALL_GROUP GroupOf(const std::string& id) const;
    bool BreakShot() const;
    std::string Scores(const J_TurnNext& next) const;
    Turn& TurnRecord(int turn);

    Options m_O;
    svc::ServiceClient m_Client;
    eng::Random m_Random;
    std::unique_ptr<BotTable> m_Table;
    std::unique_ptr<TrialTable> m_Trial;
    Phase m_Phase = Phase::Idle;
    std::string m_Error;
    bool m_Rejoining = false; // the connection was lost in a match; back to the room
    int m_Rejoins = 0;

    // the lobby and the search
    J_GameType m_Offered;
    bool m_HaveOffered = false;
    U_GameType m_GameType;
    Clock::time_point m_RoomDeadline{};
    bool m_UserinfoSeen = false;
    Clock::time_point m_ReadyAt{};
    bool m_StartSent = false;

    // the match
    J_MatchStart m_Start;
    std::vector<Turn> m_Turns;
    std::vector<J_TurnNext> m_Nexts;
    std::optional<J_MatchResult> m_Result;
    std::string m_Striker;
    int m_TurnCount = 0;
    bool m_WhiteBall = true; // the striker plays the white ball
    bool m_ShotSent = false;
    bool m_WaitSnap = false;
    Clock::time_point m_WaitSnapSince{};
    Clock::time_point m_TurnBegan{};
    bool m_OpponentAway = false;
    int m_OpponentAwayCount = 0;
    bool m_EqualizingInning = false, m_PenaltyShots = false;
    std::vector<int> m_InPocket; // eight-ball: every ball pocketed so far, the server's list
    int m_ShotsSinceRack = 0;
    bool m_RejoinSync = false;    // back in the room: the server's account of the match follows
    bool m_SkipNextCheck = false; // the next final positions follow a rejoin, not a replay
    Clock::time_point m_RejoinRetryAt{}, m_RejoinGiveUpAt{};
    bool m_ResultPending = false; // the judged stroke's TURN_RESULT waits for m_ResultAt
    Clock::time_point m_ResultAt{};
    J_TurnResult m_PendingResult;
    BallPositions m_BeforeReplay; // the table before the last replayed stroke
    Clock::time_point m_LeaveAt{};
    CuttableTransport* m_Cut = nullptr;
    std::vector<int> m_Rack8; // eight-ball numbers of the match start

    int m_MatchesFinished = 0;
    std::int64_t m_ChipsAtSignIn = -1, m_Chips = -1;
    int m_ChalkChips = 0;
    int m_SnapsChecked = 0, m_Desyncs = 0;
    std::uint64_t m_ShotBytes = 0, m_SnapBytes = 0;
    int m_ShotsSent = 0, m_SnapsSent = 0;
};

} // namespace bot
