#include "server/game/MatchRooms.h"

#include "server/game/Rankings.h"
#include "server/game/Shop.h"
#include "server/store/Purse.h"

#include "game/online/records/J_MatchResult.h"
#include "game/online/records/J_MatchUserinfo.h"
#include "game/online/records/J_TurnResult.h"
#include "game/online/records/J_UserConnectionState.h"

#include <openssl/rand.h>

#include <algorithm>

namespace srv {

namespace {

std::int64_t UtcSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool IsRanked(const U_GameType& t) {
    return !t.m_Friendly && !t.IsPrivate();
}

std::uint64_t RandomSeed() {
    std::uint64_t seed = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) seed = std::random_device{}();
    return seed;
}

class NullMatchPurse final : public MatchPurse {
public:
    bool TakeEntryFees(AccountStore&, std::string_view, const std::array<std::int64_t, 2>&,
                       const MatchTerms&) override {
        return true;
    }
    void PayPrize(AccountStore&, std::string_view, std::int64_t) override {}
    void RefundEntryFees(AccountStore&, std::string_view, std::string_view) override {}
    std::vector<std::string> RefundAllOpen(AccountStore&, std::string_view) override { return {}; }
};

// The purse with its ledger: every fee, prize and refund one transaction with its rows,
// each settled once per match id.
class LedgerMatchPurse final : public MatchPurse {
public:
    bool TakeEntryFees(AccountStore& store, std::string_view matchId,
                       const std::array<std::int64_t, 2>& accounts, const MatchTerms& terms) override {
        MatchStake stake;
        stake.MatchId = std::string(matchId);
        stake.GameType = terms.TypeDb;
        stake.AccountA = accounts[0];
        stake.AccountB = accounts[1];
        stake.FeeGold = terms.Chips;
        stake.FeeChalk = terms.Chalk;
        stake.PrizeGold = terms.PrizeChips;
        stake.WinningPoints = terms.WinningPoints;
        FeeResult r = Purse(store).TakeEntryFees(stake).Result;
        return r == FeeResult::Taken || r == FeeResult::AlreadyTaken;
    }
    void PayPrize(AccountStore& store, std::string_view matchId, std::int64_t account) override {
        Purse(store).PayPrize(matchId, account);
    }
    void RefundEntryFees(AccountStore& store, std::string_view matchId, std::string_view reason) override {
        Purse(store).RefundEntryFees(matchId, reason);
    }
    std::vector<std::string> RefundAllOpen(AccountStore& store, std::string_view reason) override {
        return Purse(store).RefundOpenMatches(reason);
    }
};

// The CHALK_CHIP texts of players whose purse a match changed, read after the change: (game
// id, J_ChalkChip). Storage thread.
using PurseTexts = std::vector<std::pair<std::string, std::string>>;
PurseTexts ReadPurses(AccountStore& store,
                      const std::array<std::pair<std::string, std::int64_t>, 2>& players) {
    PurseTexts texts;
    for (const auto& [user, idx] : players)
        if (auto b = Purse(store).Get(idx)) texts.emplace_back(user, ChalkChipJson(*b));
    return texts;
}

constexpr std::size_t kMaxResultText = 4096;
constexpr std::size_t kMaxCueName = 64;

} // namespace

std::unique_ptr<MatchPurse> MakeNullMatchPurse() {
    return std::make_unique<NullMatchPurse>();
}

std::unique_ptr<MatchPurse> MakeLedgerMatchPurse() {
    return std::make_unique<LedgerMatchPurse>();
}

MatchRooms::MatchRooms(const ServerConfig& config, StoreWorker& store, EventLog& log,
                       std::function<void(std::function<void()>)> post,
                       std::function<bool(std::uint64_t, std::uint8_t, svc::Value)> send,
                       std::unique_ptr<MatchPurse> purse)
    : m_Config(config), m_Store(store), m_Log(log), m_Post(std::move(post)), m_Send(std::move(send)),
      m_Purse(std::move(purse)), m_Random(RandomSeed()) {}

void MatchRooms::EndInterruptedMatches() {
    auto purse = m_Purse;
    EventLog* log = &m_Log;
    m_Store.Post(
        [purse, log](AccountStore& store) {
            for (const std::string& id : store.OpenMatches()) {
                purse->RefundEntryFees(store, id, "server restart");
                store.CloseMatch(id, 0, "server restart", UtcSeconds(), {});
                log->Write("match.interrupted", {{"match", std::string_view(id)}});
            }
            // A match that was decided, but the server stopped before the prize was paid: the
            // winner is on record, so the prize goes to them now rather than the fees back.
            for (const auto& row : store.Query("SELECT p.match_id, m.winner FROM purse_matches p "
                                               "JOIN matches m ON m.match_id = p.match_id "
                                               "WHERE p.state = 'open' AND m.ended_at IS NOT NULL "
                                               "AND m.winner IS NOT NULL")) {
                purse->PayPrize(store, row.Text(0), row.Int(1));
                log->Write("match.prize_after_restart", {{"match", std::string_view(row.Text(0))}});
            }
            // Fees taken for a match the server stopped before it had written the match.
            for (const std::string& id : purse->RefundAllOpen(store, "server restart"))
                log->Write("purse.refund", {{"match", std::string_view(id)}, {"why", "server restart"}});
        },
        [log](std::string_view what) {
            log->Write("store.error", {{"what", what}, {"job", "interrupted matches"}});
        });
}

std::int64_t MatchRooms::RoomWinningPoints(const Match& m) const {
    // The client's record always carries 0: the configured room type says what a win is worth.
    for (const J_GameType::INFO& g : m_Config.gameTypes)
        if (g.Type == m.Type.m_TypeDB) return g.WinningPoints;
    return 0;
}

std::string MatchRooms::CheckRoom(const svc::Table& properties) const {
    const std::string* c0 = properties.String("C0");
    if (!c0) return {};
    auto type = U_GameType::FromJSON(*c0);
    if (!type) return "the room's C0 is not a game-type record";
    if (!DisciplineOf(type->m_GameType) || type->m_GameType >= 20)
        return "no online match is played for game type " + std::to_string(type->m_GameType);
    if (!IsRanked(*type)) return {};
    for (const J_GameType::INFO& g : m_Config.gameTypes) {
        auto d = DisciplineOf(g.Type / 100);
        if (g.Type == type->m_TypeDB && d && d == DisciplineOf(type->m_GameType) &&
            g.Prize == type->m_Price && g.Chalk == type->m_Chalk && g.Chip == type->m_Chip &&
            g.WinPoint == type->m_WinPoint && g.MaxShotTime == type->m_MaxShotTime)
            return {};
    }
    return "the ranking room's terms (type, prize, fees, win point, shot time) are not one the server offers";
}

MatchRooms::Match* MatchRooms::Find(std::string_view room) {
    auto it = m_Matches.find(room);
    return it == m_Matches.end() ? nullptr : &it->second;
}

MatchRooms::Seat* MatchRooms::SeatOf(Match& m, int actor) {
    for (Seat& s : m.Seats)
        if (s.Actor == actor) return &s;
    return nullptr;
}

int MatchRooms::SeatIndexOf(const Match& m, const std::string& userId) const {
    for (std::size_t i = 0; i < m.Seats.size(); ++i)
        if (m.Seats[i].UserId == userId) return static_cast<int>(i);
    return -1;
}

void MatchRooms::Send(const Seat& seat, MyEventCode code, const std::string& json) {
    if (seat.Session && !seat.Inactive) m_Send(seat.Session, ToByte(code), svc::Value(json));
}

void MatchRooms::SendAll(const Match& m, MyEventCode code, const std::string& json) {
    for (const Seat& s : m.Seats)
        Send(s, code, json);
}

void MatchRooms::OnRoomChange(const RoomChange& c) {
    using Kind = RoomChange::Kind;
    if (c.What == Kind::Closed) {
        Match* m = Find(c.Room);
        if (!m) return;
        if (m->phase == Phase::Playing) Finish(*m, -1, "room closed");
        m_Matches.erase(m_Matches.find(c.Room));
        return;
    }
    Match* m = Find(c.Room);
    if (!m) {
        if (c.What != Kind::Joined || c.C0.empty()) return;
        auto type = U_GameType::FromJSON(c.C0);
        if (!type || !DisciplineOf(type->m_GameType)) return;
        Match fresh;
        fresh.Room = std::string(c.Room);
        fresh.Type = *type;
        fresh.discipline = *DisciplineOf(type->m_GameType);
        fresh.Ranked = IsRanked(*type);
        m = &m_Matches.emplace(fresh.Room, std::move(fresh)).first->second;
    }
    Seat* seat = SeatOf(*m, c.Actor);
    switch (c.What) {
    case Kind::Joined:
    case Kind::Rejoined:
        if (!seat) {
            if (m->phase != Phase::Waiting || m->Seats.size() >= 2) return;
            Seat s;
            s.UserId = std::string(c.UserId);
            s.Actor = c.Actor;
            m->Seats.push_back(std::move(s));
            seat = &m->Seats.back();
        }
        seat->Session = c.SessionId;
        seat->Inactive = false;
        if (c.What == Kind::Rejoined && m->phase == Phase::Playing) {
            // Back in time: the whole match as it stands, then play goes on.
            J_UserConnectionState back;
            back.Rejoin = true;
            for (const Seat& other : m->Seats)
                if (&other != seat) Send(other, MyEventCode::USER_CONNECTION_STATE, back.ToJSON());
            SendUserinfo(*m);
            Send(*seat, MyEventCode::MATCH_START, m->Start.ToJSON());
            Send(*seat, MyEventCode::TURN_NEXT, TurnMessage(m->State, 0, true).ToJSON());
            if (m->LastBallPosition)
                m_Send(seat->Session, ToByte(MyEventCode::LAST_BALL_POSITION), *m->LastBallPosition);
            m_Log.Write("match.rejoin", {{"room", std::string_view(m->Room)}, {"user", c.UserId}});
            ArmClock(*m);
        }
        // Back after the end (both had dropped, the other's time ran out): the result.
        if (c.What == Kind::Rejoined && m->phase == Phase::Ended && !m->ResultJson.empty())
            Send(*seat, MyEventCode::MATCH_RESULT, m->ResultJson);
        return;
    case Kind::Inactive:
    case Kind::Left: {
        if (!seat) return;
        if (m->phase == Phase::Waiting || m->phase == Phase::Starting) {
            m->Seats.erase(m->Seats.begin() + (seat - m->Seats.data()));
            CallOff(*m, c.What == Kind::Left ? "a player left before the start"
                                             : "a player dropped before the start");
            return;
        }
        if (m->phase != Phase::Playing) return;
        if (c.What == Kind::Inactive) {
            seat->Inactive = true;
            seat->Session = 0;
            J_UserConnectionState gone;
            gone.Inactive = true;
            for (const Seat& other : m->Seats)
                if (&other != seat) Send(other, MyEventCode::USER_CONNECTION_STATE, gone.ToJSON());
            m->Deadline.reset(); // the shot clock waits for them
            m_Log.Write("match.inactive", {{"room", std::string_view(m->Room)}, {"user", c.UserId}});
            return;
        }
        seat->Inactive = true;
        seat->Session = 0;
        seat->Giveup = true;
        int player = m->State.Players[0].ID == seat->UserId ? 0 : 1;
        Finish(*m, 1 - player, "left");
        return;
    }
    case Kind::Closed:
        return;
    }
}

void MatchRooms::Load(Match& m, Seat& seat) {
    if (seat.Player || seat.Loading) return;
    seat.Loading = true;
    std::string room = m.Room, user = seat.UserId;
    int gameType = m.Type.m_GameType;
    auto self = this;
    auto post = m_Post;
    auto types = m_Config.gameTypes;
    std::int64_t now = UtcSeconds() + m_Config.clockOffsetSeconds;
    // Only reads, but queued as a grouped job: a plain job between the turns would end their
    // group, and each group costs a flush to disk.
    struct Loaded {
        std::optional<Account> account;
        PlayerTotals totals;
        std::array<std::int64_t, 2> ranks{}; // season, week; 0 when not placed
    };
    auto loaded = std::make_shared<Loaded>();
    m_Store.PostGrouped(
        [=](AccountStore& store) {
            *loaded = {};
            loaded->account = store.Find(user);
            if (loaded->account) {
                loaded->totals = store.Totals(loaded->account->Idx, gameType);
                auto ranks = PlayerRanks(store, {RankPeriod::Season, RankPeriod::Week}, now, types,
                                         loaded->account->Idx);
                loaded->ranks = {ranks[0], ranks[1]};
            }
        },
        [=] {
            post([=] {
                Match* match = self->Find(room);
                if (!match) return;
                int i = self->SeatIndexOf(*match, user);
                if (i < 0) return;
                Seat& s = match->Seats[static_cast<std::size_t>(i)];
                s.Loading = false;
                s.Player = loaded->account;
                s.Totals = loaded->totals;
                s.Ranks = loaded->ranks;
                if (!loaded->account)
                    self->m_Log.Write("match.no_account", {{"user", std::string_view(user)}});
                self->SendUserinfo(*match);
            });
        },
        [=](std::string_view what) {
            self->m_Log.Write("store.error", {{"what", what}, {"job", "match player"}});
            post([=] {
                if (Match* match = self->Find(room)) self->CallOff(*match, "players could not be loaded");
            });
        });
}

void MatchRooms::SendUserinfo(Match& m) {
    if (m.Seats.size() < 2) return;
    for (const Seat& s : m.Seats)
        if (!s.Player) return;
    J_MatchUserinfo info;
    for (const Seat& s : m.Seats) {
        J_MatchUserinfo::INFO e;
        e.ID = s.UserId;
        e.Nickname = s.Player->Nickname;
        e.NationISO2 = s.Player->NationISO2;
        e.PointsAverage = s.Totals.Innings ? static_cast<float>(s.Totals.Points) / s.Totals.Innings : 0.0f;
        e.WinRate = s.Totals.Matches ? static_cast<float>(s.Totals.Wins) / s.Totals.Matches : 0.0f;
        e.Rank = s.Ranks[0];
        e.Weekly = s.Ranks[1];
        e.WinningPoints = s.Player->WinningPoints;
        e.Gold = s.Player->Gold;
        info.m_Info.push_back(std::move(e));
    }
    SendAll(m, MyEventCode::MATCH_USERINFO, info.ToJSON());
    m.UserinfoSent = true;
    if (m.phase == Phase::Waiting && m.Seats[0].AskedStart && m.Seats[1].AskedStart) Begin(m);
}

std::string MatchRooms::NewMatchId() {
    unsigned char raw[12];
    if (RAND_bytes(raw, sizeof raw) != 1)
        for (auto& b : raw)
            b = static_cast<unsigned char>(m_Random());
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : raw) {
        id.push_back(hex[b >> 4]);
        id.push_back(hex[b & 15]);
    }
    return id;
}

void MatchRooms::Begin(Match& m) {
    m.phase = Phase::Starting;
    // The breaker by the server's generator; in eight-ball the rack from it too.
    int breaker = static_cast<int>(m_Random() % 2);
    m.Order = {breaker, 1 - breaker};
    m.MatchId = NewMatchId();
    const Seat& a = m.Seats[static_cast<std::size_t>(m.Order[0])];
    const Seat& b = m.Seats[static_cast<std::size_t>(m.Order[1])];
    m.State = NewMatch(m.discipline, m.Type.m_WinPoint, a.UserId, b.UserId);
    m.Start = J_MatchStart{};
    m.Start.Add(a.Player->Idx, a.UserId, a.Cue);
    m.Start.Add(b.Player->Idx, b.UserId, b.Cue);
    if (m.discipline == MatchDiscipline::BALL8) {
        auto rack = U_GameType::GetBall8Numbers(static_cast<std::uint32_t>(m_Random()));
        m.Start.BallNumbers.assign(rack.begin(), rack.end());
    }
    MatchRow row;
    row.MatchId = m.MatchId;
    row.GameType = m.Type.m_GameType;
    row.TypeDb = m.Ranked ? m.Type.m_TypeDB : 0;
    row.Ranked = m.Ranked;
    row.Player0 = a.Player->Idx;
    row.Player1 = b.Player->Idx;
    row.StartedAt = UtcSeconds();
    MatchTerms terms{m.Type.m_TypeDB, m.Type.m_Chalk, m.Type.m_Chip, m.Type.m_Price, RoomWinningPoints(m)};
    bool ranked = m.Ranked;
    auto purse = m_Purse;
    auto self = this;
    auto post = m_Post;
    std::string room = m.Room, id = m.MatchId;
    std::array<std::string, 2> users{a.UserId, b.UserId};
    // What the network thread does once the match is stored (and, in a ranking match, the
    // fees taken), or found short.
    auto started = [=](bool paid, PurseTexts purses) {
        post([=] {
            Match* match = self->Find(room);
            if (!match || match->MatchId != id || match->phase != Phase::Starting) {
                // Called off while the fees were taken: the match ends at once, fees back.
                if (paid)
                    self->m_Store.Post(
                        [=](AccountStore& s) {
                            if (ranked) purse->RefundEntryFees(s, id, "called off");
                            s.CloseMatch(id, 0, "called off", UtcSeconds(), {});
                        },
                        [self](std::string_view what) {
                            self->m_Log.Write("store.error", {{"what", what}, {"job", "call off"}});
                        });
                return;
            }
            if (!paid) return self->CallOff(*match, "entry fee short");
            match->phase = Phase::Playing;
            self->SendAll(*match, MyEventCode::MATCH_START, match->Start.ToJSON());
            self->SendPurses(*match, purses);
            self->m_Log.Write("match.start", {{"room", std::string_view(room)},
                                              {"match", std::string_view(id)},
                                              {"breaker", std::string_view(match->State.Players[0].ID)},
                                              {"ranked", ranked}});
            self->ArmClock(*match);
        });
    };
    auto failed = [=](std::string_view what) {
        self->m_Log.Write("store.error", {{"what", what}, {"job", "match start"}});
        post([=] {
            Match* match = self->Find(room);
            if (match && match->MatchId == id && match->phase == Phase::Starting)
                self->CallOff(*match, "the match could not be stored");
        });
    };
    if (!ranked) {
        // Nothing to pay: one row, committed with the turns and starts queued beside it.
        m_Store.PostGrouped([=](AccountStore& store) { store.OpenMatch(row); }, [=] { started(true, {}); },
                            failed);
        return;
    }
    // The fees, the row and the purses read back: one savepoint of the grouped commit, so a
    // ranked start costs no flush of its own and is still all-or-nothing.
    struct Outcome {
        bool paid = false;
        PurseTexts purses;
    };
    auto outcome = std::make_shared<Outcome>();
    m_Store.PostGrouped(
        [=](AccountStore& store) {
            *outcome = {};
            outcome->paid = purse->TakeEntryFees(store, id, {row.Player0, row.Player1}, terms);
            if (outcome->paid) {
                store.OpenMatch(row);
                outcome->purses = ReadPurses(store, {{{users[0], row.Player0}, {users[1], row.Player1}}});
            }
        },
        [=] { started(outcome->paid, outcome->purses); }, failed);
}

void MatchRooms::CallOff(Match& m, std::string_view why) {
    m_Log.Write("match.failed", {{"room", std::string_view(m.Room)}, {"why", why}});
    SendAll(m, MyEventCode::MATCH_FAILED, "");
    // The room may see a new pair: the handshake starts over with whoever is there.
    m.phase = Phase::Waiting;
    m.UserinfoSent = false;
    m.MatchId.clear();
    for (Seat& s : m.Seats)
        s.AskedStart = false;
}

void MatchRooms::ArmClock(Match& m) {
    for (const Seat& s : m.Seats)
        if (s.Inactive) {
            m.Deadline.reset();
            return;
        }
    int shotMs = std::clamp(m.Type.m_MaxShotTime, 0, 600) * 1000;
    m.Deadline = Clock::now() + std::chrono::milliseconds(shotMs + m_Config.turnGraceMs);
}

bool MatchRooms::OnRoomEvent(const SessionRef& sender, std::uint8_t code, const svc::Value& content) {
    Match* m = Find(sender.Room);
    if (!m) return true;
    auto c = static_cast<MyEventCode>(code);
    if (c == MyEventCode::LAST_BALL_POSITION) {
        // Kept for a rejoin only from the player who played the turn just judged (the one whose
        // device holds the true positions); relayed as ever.
        if (m->phase == Phase::Playing && sender.UserId == m->LastStriker) m->LastBallPosition = content;
        return true;
    }
    if (c != MyEventCode::SHOT && c != MyEventCode::COLLISION && c != MyEventCode::TIMEOUT) return true;
    bool shooter = m->phase == Phase::Playing &&
                   m->State.Players[static_cast<std::size_t>(m->State.Shooter)].ID == sender.UserId;
    if (!shooter) {
        m_Log.Write("match.event_ignored", {{"room", std::string_view(m->Room)},
                                            {"user", std::string_view(sender.UserId)},
                                            {"code", static_cast<std::int64_t>(code)},
                                            {"why", "not the striker"}});
        return false;
    }
    if (c == MyEventCode::SHOT) {
        const svc::Dict* d = content.As<svc::Dict>();
        auto turn = d ? d->Integer(4) : std::nullopt;
        if (turn && *turn != m->State.TurnCount) {
            m_Log.Write("match.event_ignored", {{"room", std::string_view(m->Room)},
                                                {"user", std::string_view(sender.UserId)},
                                                {"code", static_cast<std::int64_t>(code)},
                                                {"why", "stale turn"}});
            return false;
        }
        m->ShotThisTurn = true;
        ArmClock(*m);
    } else if (c == MyEventCode::TIMEOUT) {
        if (m->ShotThisTurn) return false; // the clock stopped with the stroke
        Turn(*m, {static_cast<int>(CUSHION::TIMEOUT), {}}, "shot clock");
    }
    return true;
}

bool MatchRooms::OnOperation(const SessionRef& session, MyEventCode code, const svc::Dict& p) {
    switch (code) {
    case MyEventCode::MATCH_USERINFO:
    case MyEventCode::MATCH_ITEMS:
    case MyEventCode::MATCH_START:
    case MyEventCode::TURN_RESULT:
    case MyEventCode::MATCH_GIVEUP:
        break;
    default:
        return false;
    }
    Match* m = Find(session.Room);
    Seat* seat = m ? SeatOf(*m, session.Actor) : nullptr;
    auto ignore = [&](std::string_view why) {
        m_Log.Write("match.request_ignored", {{"user", std::string_view(session.UserId)},
                                              {"code", static_cast<std::int64_t>(code)},
                                              {"name", MyEventCodeName(static_cast<int>(code))},
                                              {"why", why}});
        return true;
    };
    if (!seat) return ignore("not a player of a match room");
    switch (code) {
    case MyEventCode::MATCH_USERINFO:
        if (m->UserinfoSent && seat->Player) SendUserinfo(*m);
        Load(*m, *seat);
        return true;
    case MyEventCode::MATCH_ITEMS: {
        const svc::Value* v = p.Find(1);
        const std::string* cue = v ? v->As<std::string>() : nullptr;
        if (!cue || cue->size() > kMaxCueName) return ignore("the cue name must be text of at most 64 bytes");
        seat->Cue = *cue;
        return true;
    }
    case MyEventCode::MATCH_START:
        if (m->phase != Phase::Waiting) return ignore("the match has started");
        seat->AskedStart = true;
        if (m->UserinfoSent && m->Seats.size() == 2 && m->Seats[0].AskedStart && m->Seats[1].AskedStart)
            Begin(*m);
        return true;
    case MyEventCode::MATCH_GIVEUP: {
        if (m->phase == Phase::Waiting || m->phase == Phase::Starting) {
            m->Seats.erase(m->Seats.begin() + (seat - m->Seats.data()));
            CallOff(*m, "a player gave up before the start");
            return true;
        }
        if (m->phase != Phase::Playing) return ignore("no match running");
        seat->Giveup = true;
        int player = m->State.Players[0].ID == seat->UserId ? 0 : 1;
        Finish(*m, 1 - player, "give-up");
        return true;
    }
    case MyEventCode::TURN_RESULT: {
        if (m->phase != Phase::Playing) return ignore("no match running");
        if (m->State.Players[static_cast<std::size_t>(m->State.Shooter)].ID != seat->UserId)
            return ignore("not the striker");
        const svc::Value* v = p.Find(1);
        const std::string* text = v ? v->As<std::string>() : nullptr;
        if (!text || text->size() > kMaxResultText) return ignore("the result must be a J_TurnResult text");
        auto result = J_TurnResult::FromJSON(*text);
        if (!result) return ignore("the result is not a J_TurnResult");
        if (result->TurnCount != m->State.TurnCount) return ignore("stale turn");
        if (result->Balls.size() > 32) return ignore("more balls than a rack holds");
        Turn(*m, {result->Cushion, result->Balls}, "result");
        return true;
    }
    default:
        return true;
    }
}

void MatchRooms::Turn(Match& m, const ShotOutcome& shot, std::string_view source) {
    Judgement j = Judge(m.State, shot);
    if (!j.Accepted) {
        m_Log.Write("match.request_ignored", {{"room", std::string_view(m.Room)},
                                              {"code", static_cast<std::int64_t>(shot.Cushion)},
                                              {"why", "not a result of this discipline"}});
        return;
    }
    m_Log.Write("match.turn", {{"room", std::string_view(m.Room)},
                               {"turn", static_cast<std::int64_t>(m.State.TurnCount)},
                               {"result", static_cast<std::int64_t>(shot.Cushion)},
                               {"source", source}});
    m.LastStriker = m.State.Players[static_cast<std::size_t>(m.State.Shooter)].ID;
    m.State = j.Next;
    m.ShotThisTurn = false;
    // The match moves on at once (a second result for this turn is already stale); the
    // players hear of it once the turn is committed. The storage worker runs jobs in order,
    // so the TURN_NEXTs, and a MATCH_RESULT after them, keep their order; the turns of all
    // matches queued together share one commit.
    std::string next = j.Message.ToJSON();
    std::string room = m.Room, id = m.MatchId, striker = m.LastStriker;
    int turn = j.Message.TurnCount;
    auto self = this;
    auto post = m_Post;
    auto deliver = [self, room, id, next] {
        Match* match = self->Find(room);
        if (match && match->MatchId == id) self->SendAll(*match, MyEventCode::TURN_NEXT, next);
    };
    std::int64_t at = UtcSeconds();
    m_Store.PostGrouped(
        [=](AccountStore& store) {
            store.Execute(
                "INSERT INTO match_turns (match_id, turn, result, striker, state, at) VALUES (?,?,?,?,?,?)",
                {id, std::int64_t{turn}, std::int64_t{shot.Cushion}, striker, next, at});
        },
        [=] { post(deliver); },
        [=](std::string_view what) {
            // Play goes on without the record rather than stopping both players.
            self->m_Log.Write("store.error", {{"what", what}, {"job", "match turn"}});
            post(deliver);
        });
    if (m.State.End)
        Finish(m, m.State.Winner, "played out");
    else
        ArmClock(m);
}

void MatchRooms::Finish(Match& m, int winner, std::string_view reason) {
    m.phase = Phase::Ended;
    m.Deadline.reset();
    m.State.End = true;
    m.State.Winner = winner;
    bool played = winner >= 0;
    std::array<std::int64_t, 2> idx{};
    std::vector<MatchStatsRow> stats;
    for (int i = 0; i < 2; ++i) {
        const MatchPlayer& p = m.State.Players[static_cast<std::size_t>(i)];
        const Seat& s = m.Seats[static_cast<std::size_t>(m.Order[static_cast<std::size_t>(i)])];
        idx[static_cast<std::size_t>(i)] = s.Player ? s.Player->Idx : 0;
        MatchStatsRow r;
        r.AccountId = idx[static_cast<std::size_t>(i)];
        r.Points = m.discipline == MatchDiscipline::BALL8 ? p.BallsPotted : p.Points;
        r.Innings = p.Innings;
        r.HighRun = p.HighRun;
        r.Won = i == winner;
        stats.push_back(r);
    }
    // The result as it stands now; the store's answer adds the balances after the match.
    J_MatchResult result;
    for (int i = 0; i < 2; ++i) {
        const MatchPlayer& p = m.State.Players[static_cast<std::size_t>(i)];
        const Seat& s = m.Seats[static_cast<std::size_t>(m.Order[static_cast<std::size_t>(i)])];
        J_MatchResult::INFO e;
        e.Idx = i;
        e.IdxDB = idx[static_cast<std::size_t>(i)];
        e.ID = p.ID;
        if (s.Player) {
            e.Nickname = s.Player->Nickname;
            e.NationISO2 = s.Player->NationISO2;
            e.TotalWinningPoints = s.Player->WinningPoints;
            e.Gold = static_cast<int>(s.Player->Gold);
        }
        e.MatchRank = i == winner ? 0 : 1;
        e.Points = stats[static_cast<std::size_t>(i)].Points;
        e.LastCushionPoints = p.LastCushionPoints;
        e.PenaltyPoints = p.PenaltyPoints;
        e.Inning = p.Innings;
        e.Highrun = p.HighRun;
        if (m.Ranked && i == winner) e.AddGold = m.Type.m_Price;
        e.Giveup = s.Giveup;
        result.m_Info.push_back(std::move(e));
    }
    if (m.Ranked && played) {
        result.m_Info[static_cast<std::size_t>(winner)].WinningPoints =
            static_cast<int>(RoomWinningPoints(m));
        result.m_Info[static_cast<std::size_t>(winner)].AddWinningPoints =
            static_cast<int>(RoomWinningPoints(m));
    }
    m_Log.Write("match.end",
                {{"room", std::string_view(m.Room)},
                 {"match", std::string_view(m.MatchId)},
                 {"winner", played ? std::string_view(m.State.Players[static_cast<std::size_t>(winner)].ID)
                                   : std::string_view()},
                 {"reason", reason}});
    auto purse = m_Purse;
    auto self = this;
    auto post = m_Post;
    std::string room = m.Room, id = m.MatchId, why(reason);
    bool ranked = m.Ranked;
    std::int64_t winnerIdx = played ? idx[static_cast<std::size_t>(winner)] : 0;
    std::array<std::string, 2> users{m.State.Players[0].ID, m.State.Players[1].ID};
    auto deliver = [self, room, id](J_MatchResult r, PurseTexts purses) {
        Match* match = self->Find(room);
        if (!match || match->MatchId != id) return;
        match->ResultJson = r.ToJSON();
        self->SendAll(*match, MyEventCode::MATCH_RESULT, match->ResultJson);
        self->SendPurses(*match, purses);
    };
    // The end first, committed with the grouped writes queued beside it (usually the match's
    // last turn); a decided ranking match's prize then in a group of its own, so that a server
    // that stops in the payout finds the winner on record and pays them at its restart.
    struct Outcome {
        J_MatchResult result;
        PurseTexts purses;
        bool ended = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool payout = ranked && played;
    // What the result shows of the purses, read after the money moved.
    auto readBack = [=](AccountStore& store) {
        outcome->result = result;
        outcome->purses.clear();
        for (std::size_t i = 0; i < 2; ++i)
            if (auto a = store.Find(users[i])) {
                outcome->result.m_Info[i].Gold = static_cast<int>(a->Gold);
                outcome->result.m_Info[i].TotalWinningPoints = a->WinningPoints;
            }
        if (outcome->ended && ranked)
            outcome->purses = ReadPurses(store, {{{users[0], idx[0]}, {users[1], idx[1]}}});
    };
    auto fail = [=](std::string_view what) {
        self->m_Log.Write("store.error", {{"what", what}, {"job", "match end"}});
        post([deliver, result] { deliver(result, {}); });
    };
    auto send = [=] { post([deliver, outcome] { deliver(outcome->result, outcome->purses); }); };
    m_Store.PostGrouped(
        [=](AccountStore& store) {
            outcome->ended = store.CloseMatch(id, winnerIdx, why, UtcSeconds(),
                                              played ? stats : std::vector<MatchStatsRow>{});
            if (outcome->ended && ranked && !played) purse->RefundEntryFees(store, id, why);
            if (!(outcome->ended && payout)) readBack(store);
        },
        [=] {
            if (!(outcome->ended && payout)) return send();
            self->m_Store.PostGrouped(
                [=](AccountStore& store) {
                    purse->PayPrize(store, id, winnerIdx);
                    readBack(store);
                },
                send, fail);
        },
        fail);
}

void MatchRooms::SendPurses(const Match& m, const std::vector<std::pair<std::string, std::string>>& purses) {
    for (const auto& [user, json] : purses) {
        int i = SeatIndexOf(m, user);
        if (i >= 0) Send(m.Seats[static_cast<std::size_t>(i)], MyEventCode::CHALK_CHIP, json);
    }
}

void MatchRooms::OnTick(Clock::time_point now) {
    std::vector<std::string> late;
    for (auto& [room, m] : m_Matches)
        if (m.phase == Phase::Playing && m.Deadline && *m.Deadline <= now) late.push_back(room);
    for (const std::string& room : late)
        if (Match* m = Find(room)) Turn(*m, {static_cast<int>(CUSHION::TIMEOUT), {}}, "silence");
}

} // namespace srv
