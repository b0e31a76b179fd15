#include "server/game/Judge.h"

#include <algorithm>

namespace srv {

namespace {

using ball8::BALL_GROUP;

int Other(int player) {
    return 1 - player;
}

bool Contains(const std::vector<int>& v, int n) {
    return std::find(v.begin(), v.end(), n) != v.end();
}

void Remove(std::vector<int>& v, int n) {
    v.erase(std::remove(v.begin(), v.end(), n), v.end());
}

// The turn goes to the other player, who starts a visit; a visit of the breaker starts a new
// inning.
void PassTurn(MatchState& s) {
    s.Players[static_cast<std::size_t>(s.Shooter)].Run = 0;
    s.Shooter = Other(s.Shooter);
    s.Players[static_cast<std::size_t>(s.Shooter)].Innings += 1;
    if (s.Shooter == 0) s.Inning += 1;
}

void Finish(MatchState& s, int winner) {
    s.End = true;
    s.Winner = winner;
}

void AddRun(MatchPlayer& p, int n) {
    p.Run += n;
    p.HighRun = std::max(p.HighRun, p.Run);
}

// Whether the striker scored, for carom. Four-ball's final phase counts only the
// three-cushion points (codes 1 to 3).
bool CaromScored(const MatchState& s, const MatchPlayer& p, int c) {
    if (c <= 0) return false;
    if (s.discipline == MatchDiscipline::BALL4 && p.FinalPhase)
        return c <= static_cast<int>(CUSHION::BANKSHOT3);
    return true;
}

// Adds a scored point; true when it was the match's last one (three-cushion: the win point;
// four-ball: the final three-cushion shot).
bool CaromPoint(MatchState& s, MatchPlayer& p) {
    AddRun(p, 1);
    if (s.discipline == MatchDiscipline::CUSHION3) {
        p.Points += 1;
        return p.Points >= s.WinPoint;
    }
    if (p.FinalPhase) {
        p.LastCushionPoints = 1;
        return true;
    }
    p.Points += 1;
    if (p.Points >= s.WinPoint) {
        p.FinalPhase = true;
        p.FinalNotice = true;
    }
    return false;
}

void JudgeCarom(MatchState& s, int c) {
    MatchPlayer& p = s.Players[static_cast<std::size_t>(s.Shooter)];
    bool scored = CaromScored(s, p, c);

    if (s.PenaltyShots) {
        if (scored) p.PenaltyPoints += 1;
        s.PenaltyShotsTaken += 1;
        if (s.PenaltyShotsTaken % 2 == 0 && s.Players[0].PenaltyPoints != s.Players[1].PenaltyPoints) {
            Finish(s, s.Players[0].PenaltyPoints > s.Players[1].PenaltyPoints ? 0 : 1);
            return;
        }
        s.Shooter = s.PenaltyShotsTaken % 2;
        return;
    }

    if (s.EqualizingInning) {
        // Player 1's last visit: a miss leaves the breaker the winner, reaching the end ties.
        if (!scored) {
            if (s.discipline == MatchDiscipline::BALL4 && !p.FinalPhase &&
                c < static_cast<int>(CUSHION::TIMEOUT))
                p.Points = std::max(0, p.Points - 1);
            p.Run = 0;
            Finish(s, 0);
            return;
        }
        if (CaromPoint(s, p)) {
            p.Run = 0;
            s.EqualizingInning = false;
            s.PenaltyShots = true;
            s.PenaltyShotsTaken = 0;
            s.Shooter = 0;
        }
        return;
    }

    if (!scored) {
        // A four-ball foul costs a point, never below nothing; not in the final phase.
        if (s.discipline == MatchDiscipline::BALL4 && !p.FinalPhase && c < static_cast<int>(CUSHION::TIMEOUT))
            p.Points = std::max(0, p.Points - 1);
        PassTurn(s);
        return;
    }
    if (!CaromPoint(s, p)) return; // a point keeps the turn
    if (s.Shooter == 0 && s.Players[1].Innings < s.Players[0].Innings) {
        // The breaker got there first: the other player has one visit to draw level.
        s.EqualizingInning = true;
        PassTurn(s);
        return;
    }
    Finish(s, s.Shooter);
}

void JudgeBall8(MatchState& s, const ShotOutcome& shot) {
    const int c = shot.Cushion;
    const int shooter = s.Shooter;
    MatchPlayer& p = s.Players[static_cast<std::size_t>(shooter)];
    MatchPlayer& o = s.Players[static_cast<std::size_t>(Other(shooter))];
    s.ShotCount += 1;
    const bool isBreak = s.ShotCount == 1;

    // This shot's object balls: those the striker's list holds and the server had not seen yet.
    std::vector<int> fresh;
    for (int b : shot.Balls)
        if (b >= 1 && b <= 15 && !Contains(s.InPocketBalls, b) && !Contains(fresh, b)) fresh.push_back(b);
    const bool eight = Contains(fresh, ball8::kEight);
    const bool open = p.Group == BALL_GROUP::OPEN;

    if (c == static_cast<int>(CUSHION::BALL8_OPEN_IN_8) || (eight && open)) {
        if (isBreak) {
            // The 8 on the break: the balls are racked again and the same player breaks.
            s.Solids = {1, 2, 3, 4, 5, 6, 7};
            s.Stripes = {9, 10, 11, 12, 13, 14, 15};
            s.InPocketBalls.clear();
            s.ShotCount = 0;
            p.Group = o.Group = BALL_GROUP::OPEN;
            return;
        }
        for (int b : fresh)
            s.InPocketBalls.push_back(b);
        o.Points = 1; // the rack is the opponent's, as when the 8 falls too early with groups given
        Finish(s, Other(shooter)); // the 8 on an open table after the break
        return;
    }

    const std::vector<int>& mine = p.Group == BALL_GROUP::SOLIDS ? s.Solids : s.Stripes;
    if (eight) {
        bool clean = mine.empty() && c == static_cast<int>(CUSHION::NONE) && fresh.size() == 1;
        for (int b : fresh)
            s.InPocketBalls.push_back(b);
        if (clean)
            p.Points = 1;
        else
            o.Points = 1;
        Finish(s, clean ? shooter : Other(shooter));
        return;
    }

    for (int b : fresh) {
        s.InPocketBalls.push_back(b);
        Remove(s.Solids, b);
        Remove(s.Stripes, b);
    }
    const bool foul = c < 0;
    if (open && !isBreak && !foul && !fresh.empty()) {
        p.Group = fresh.front() < ball8::kEight ? BALL_GROUP::SOLIDS : BALL_GROUP::STRIPES;
        o.Group = p.Group == BALL_GROUP::SOLIDS ? BALL_GROUP::STRIPES : BALL_GROUP::SOLIDS;
    }
    int own = 0;
    if (p.Group != BALL_GROUP::OPEN)
        for (int b : fresh)
            own += (b < ball8::kEight) == (p.Group == BALL_GROUP::SOLIDS);
    p.BallsPotted += own;
    AddRun(p, own);
    const bool keep = !foul && (p.Group == BALL_GROUP::OPEN ? !fresh.empty() : own > 0);
    if (!keep) PassTurn(s);
}

} // namespace

std::optional<MatchDiscipline> DisciplineOf(int gameType) {
    switch (gameType) {
    case 0:
    case 20:
        return MatchDiscipline::CUSHION3;
    case 1:
    case 21:
        return MatchDiscipline::BALL4;
    case 2:
    case 22:
        return MatchDiscipline::BALL8;
    default:
        return std::nullopt;
    }
}

MatchState NewMatch(MatchDiscipline discipline, int winPoint, std::string breaker, std::string second) {
    MatchState s;
    s.discipline = discipline;
    s.WinPoint = discipline == MatchDiscipline::BALL8 ? 1 : std::max(1, winPoint);
    s.Players[0].ID = std::move(breaker);
    s.Players[1].ID = std::move(second);
    s.Players[0].Innings = 1;
    return s;
}

bool ValidResult(MatchDiscipline discipline, int c) {
    switch (discipline) {
    case MatchDiscipline::CUSHION3:
        return c >= static_cast<int>(CUSHION::FOUL) && c <= static_cast<int>(CUSHION::BANKSHOT3);
    case MatchDiscipline::BALL4:
        return (c >= static_cast<int>(CUSHION::BALL4_FOUL_HIT_OTHER) &&
                c <= static_cast<int>(CUSHION::TWO_CUSHION) && c != static_cast<int>(CUSHION::FOUL));
    case MatchDiscipline::BALL8:
        return (c >= static_cast<int>(CUSHION::BALL8_FOUL_HIT_8) &&
                c <= static_cast<int>(CUSHION::BALL8_IN_WHITE)) ||
               c == static_cast<int>(CUSHION::TIMEOUT) || c == static_cast<int>(CUSHION::NONE);
    }
    return false;
}

J_TurnNext TurnMessage(const MatchState& s, int resultCushion, bool rejoin) {
    J_TurnNext m;
    m.ID = s.Players[static_cast<std::size_t>(s.Shooter)].ID;
    m.Inning = s.Inning;
    m.WhiteBall = s.discipline == MatchDiscipline::BALL8 || s.Shooter == 0;
    m.m_ResultCushion = resultCushion;
    m.TurnCount = s.TurnCount;
    if (s.discipline == MatchDiscipline::BALL8) m.InPocketBalls = s.InPocketBalls;
    for (const MatchPlayer& p : s.Players) {
        J_TurnNext::INFO info;
        info.ID = p.ID;
        info.Points = p.Points;
        info.Hightrun = p.HighRun;
        info.PenaltyPoints = p.PenaltyPoints;
        info.LastCushionNotice = rejoin ? p.FinalPhase : p.FinalNotice;
        info.WinPoint = s.WinPoint;
        if (p.Group == ball8::BALL_GROUP::SOLIDS) info.Balls = s.Solids;
        if (p.Group == ball8::BALL_GROUP::STRIPES) info.Balls = s.Stripes;
        m.m_Info.push_back(std::move(info));
    }
    m.EqualizingInning = s.EqualizingInning;
    m.PenaltyShots = s.PenaltyShots;
    m.End = s.End;
    return m;
}

Judgement Judge(const MatchState& state, const ShotOutcome& shot) {
    Judgement j;
    j.Next = state;
    if (state.End || !ValidResult(state.discipline, shot.Cushion)) {
        j.Message = TurnMessage(state, shot.Cushion);
        return j;
    }
    j.Accepted = true;
    MatchState& s = j.Next;
    for (MatchPlayer& p : s.Players)
        p.FinalNotice = false;
    if (s.discipline == MatchDiscipline::BALL8)
        JudgeBall8(s, shot);
    else
        JudgeCarom(s, shot.Cushion);
    s.TurnCount += 1;
    j.Message = TurnMessage(s, shot.Cushion);
    return j;
}

} // namespace srv
