#pragma once
// The matches of the game server, one per room whose "C0" names a match: the start handshake
// (MATCH_USERINFO, MATCH_ITEMS, MATCH_START or MATCH_FAILED), the turns (TURN_RESULT judged
// by Judge, TURN_NEXT to both), the shot clock's server side, give-up, players going inactive
// and coming back, the end (MATCH_RESULT, stats, fees and prize through the MatchPurse), and
// at start the matches a stopped server left open (ended without a winner, fees refunded).
// RULES.md beside this file is the player's account of it; PROTOCOL.md the wire's.
//
// Runs on the service's thread; the store is reached only through the storage worker.

#include "server/config/ServerConfig.h"
#include "server/game/Judge.h"
#include "server/game/MatchPurse.h"
#include "server/service/EventLog.h"
#include "server/service/GameHooks.h"
#include "server/store/StoreWorker.h"

#include "game/online/MyEventCode.h"
#include "game/online/records/J_MatchStart.h"
#include "game/online/records/U_GameType.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace srv {

class MatchRooms {
public:
    using Clock = std::chrono::steady_clock;
    // `post` runs a function on the service's thread; `send` is Service::SendEvent.
    MatchRooms(const ServerConfig& config, StoreWorker& store, EventLog& log,
               std::function<void(std::function<void()>)> post,
               std::function<bool(std::uint64_t, std::uint8_t, svc::Value)> send,
               std::unique_ptr<MatchPurse> purse);

    // Ends, without a winner and with the fees returned, every match the store holds as
    // running: at start, none can be.
    void EndInterruptedMatches();

    // Room creation: a "C0" that is no match kind, or a ranking room whose terms are not one
    // of the configured game types, is refused with the reason.
    std::string CheckRoom(const svc::Table& properties) const;
    void OnRoomChange(const RoomChange& change);
    bool OnRoomEvent(const SessionRef& sender, std::uint8_t code, const svc::Value& content);
    // True when the code is a match request (handled here, whatever its fate).
    bool OnOperation(const SessionRef& session, MyEventCode code, const svc::Dict& parameters);
    void OnTick(Clock::time_point now);

private:
    struct Seat {
        std::string UserId;
        int Actor = 0;
        std::uint64_t Session = 0; // 0 while inactive
        bool Inactive = false;
        std::optional<Account> Player; // loaded at the first MATCH_USERINFO
        PlayerTotals Totals;
        std::array<std::int64_t, 2> Ranks{}; // season and weekly rank, 0 when not placed
        bool Loading = false;
        bool AskedStart = false;
        bool Giveup = false;
        std::string Cue;
    };
    enum class Phase { Waiting, Starting, Playing, Ended };
    struct Match {
        std::string Room;
        U_GameType Type;
        MatchDiscipline discipline = MatchDiscipline::CUSHION3;
        bool Ranked = false;
        std::vector<Seat> Seats; // in the order they came, at most two
        Phase phase = Phase::Waiting;
        bool UserinfoSent = false;
        std::string MatchId;
        std::array<int, 2> Order{0, 1}; // seat of the breaker, seat of the second player
        MatchState State;
        J_MatchStart Start;
        std::optional<svc::Value> LastBallPosition; // as the last striker sent it
        std::string LastStriker;                    // who played the turn judged last
        bool ShotThisTurn = false;
        std::optional<Clock::time_point> Deadline; // none while a player is inactive
        std::string ResultJson;                    // the MATCH_RESULT, once sent
    };

    Match* Find(std::string_view room);
    Seat* SeatOf(Match& m, int actor);
    int SeatIndexOf(const Match& m, const std::string& userId) const;
    void Send(const Seat& seat, MyEventCode code, const std::string& json);
    void SendAll(const Match& m, MyEventCode code, const std::string& json);
    void Load(Match& m, Seat& seat);
    void SendUserinfo(Match& m);
    void Begin(Match& m);
    void CallOff(Match& m, std::string_view why);
    void Turn(Match& m, const ShotOutcome& shot, std::string_view source);
    void Finish(Match& m, int winnerPlayer, std::string_view reason);
    void ArmClock(Match& m);
    // CHALK_CHIP (user id, J_ChalkChip text) to those of the match's players still here.
    void SendPurses(const Match& m, const std::vector<std::pair<std::string, std::string>>& purses);
    std::string NewMatchId();
    std::int64_t RoomWinningPoints(const Match& m) const;

    const ServerConfig& m_Config;
    StoreWorker& m_Store;
    EventLog& m_Log;
    std::function<void(std::function<void()>)> m_Post;
    std::function<bool(std::uint64_t, std::uint8_t, svc::Value)> m_Send;
    std::shared_ptr<MatchPurse> m_Purse; // shared with the storage jobs
    // By room name; looked up by the name's view on every relayed event, without a copy.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Match, NameHash, std::equal_to<>> m_Matches;
    std::mt19937_64 m_Random;
};

} // namespace srv
