#include "server/game/Rankings.h"

#include "game/online/records/J_GetUserinfo.h"
#include "game/online/records/J_Myinfo.h"
#include "game/online/records/J_Ranking.h"

#include <algorithm>
#include <ctime>
#include <map>

namespace srv {

namespace {

constexpr std::int64_t kDay = 86400;

std::int64_t MonthStart(int year, int month) { // month 0..11, may run past 11
    std::tm tm{};
    tm.tm_year = year - 1900 + month / 12;
    tm.tm_mon = month % 12;
    tm.tm_mday = 1;
    return static_cast<std::int64_t>(timegm(&tm));
}

std::int64_t WinningPointsOf(int gameType, const std::vector<J_GameType::INFO>& types) {
    for (const auto& t : types)
        if (t.Type == gameType) return t.WinningPoints;
    return 0;
}

struct Stats {
    std::int64_t Matches = 0, Wins = 0, Points = 0, Innings = 0, HighRun = 0;
};

Stats AccountStats(AccountStore& store, std::int64_t account, std::int64_t from, std::int64_t to) {
    auto r = store.Query("SELECT COUNT(*), COALESCE(SUM(won), 0), COALESCE(SUM(points), 0), "
                         "COALESCE(SUM(innings), 0), COALESCE(MAX(high_run), 0) FROM match_stats "
                         "WHERE account_id = ? AND ended_at >= ? AND ended_at < ?",
                         {account, from, to})[0];
    return {r.Int(0), r.Int(1), r.Int(2), r.Int(3), r.Int(4)};
}

float Average(const Stats& s) {
    return s.Innings > 0 ? static_cast<float>(s.Points) / static_cast<float>(s.Innings) : 0.0f;
}
float WinRate(const Stats& s) {
    return s.Matches > 0 ? static_cast<float>(s.Wins) / static_cast<float>(s.Matches) : 0.0f;
}

// Exact order of two averages (points per inning, 0 without innings): <0, 0 or >0. Compared
// as fractions, so that the table and one player's rank agree to the last tie.
int CompareAverage(std::int64_t pointsA, std::int64_t inningsA, std::int64_t pointsB, std::int64_t inningsB) {
    std::int64_t numA = inningsA > 0 ? pointsA : 0, denA = inningsA > 0 ? inningsA : 1;
    std::int64_t numB = inningsB > 0 ? pointsB : 0, denB = inningsB > 0 ? inningsB : 1;
    std::int64_t l = numA * denB, r = numB * denA;
    return l < r ? -1 : l > r ? 1 : 0;
}

// "CASE m.game_type WHEN ? THEN ? … ELSE 0 END": a ranked win's winning points by game type,
// with its parameters appended to `params`.
std::string WinningPointsCase(const std::vector<J_GameType::INFO>& types, std::vector<SqlValue>& params) {
    std::string sql = "CASE m.game_type";
    for (const auto& t : types) {
        sql += " WHEN ? THEN ?";
        params.emplace_back(std::int64_t{t.Type});
        params.emplace_back(std::int64_t{t.WinningPoints});
    }
    return sql + " ELSE 0 END";
}

std::int64_t RankOf(const std::vector<RankEntry>& table, std::int64_t account) {
    for (const auto& e : table)
        if (e.Account == account) return e.Rank;
    return 0;
}

} // namespace

std::pair<std::int64_t, std::int64_t> PeriodBounds(RankPeriod period, std::int64_t now) {
    std::int64_t day = (now >= 0 ? now : now - kDay + 1) / kDay;
    switch (period) {
    case RankPeriod::Day:
        return {day * kDay, (day + 1) * kDay};
    case RankPeriod::Week: {
        std::int64_t weekday = ((day + 3) % 7 + 7) % 7; // 1970-01-01 was a Thursday; Monday = 0
        std::int64_t start = (day - weekday) * kDay;
        return {start, start + 7 * kDay};
    }
    case RankPeriod::Month:
    case RankPeriod::Season: {
        std::time_t t = static_cast<std::time_t>(now);
        std::tm tm{};
        gmtime_r(&t, &tm);
        int year = tm.tm_year + 1900;
        int first = period == RankPeriod::Month ? tm.tm_mon : tm.tm_mon / 3 * 3;
        int length = period == RankPeriod::Month ? 1 : 3;
        return {MonthStart(year, first), MonthStart(year, first + length)};
    }
    }
    return {0, 0};
}

std::vector<RankEntry> RankTable(AccountStore& store, RankPeriod period, std::int64_t now,
                                 const std::vector<J_GameType::INFO>& types) {
    auto [from, to] = PeriodBounds(period, now);
    std::map<std::int64_t, RankEntry> byAccount;
    for (const auto& r : store.Query(
             "SELECT m.account_id, m.game_type, COUNT(*), SUM(m.won), SUM(m.points), SUM(m.innings), "
             "MAX(m.high_run) FROM match_stats m JOIN accounts a ON a.idx = m.account_id AND a.deleted_at = "
             "'' "
             "WHERE m.ranked = 1 AND m.ended_at >= ? AND m.ended_at < ? GROUP BY m.account_id, m.game_type",
             {from, to})) {
        RankEntry& e = byAccount[r.Int(0)];
        e.Account = r.Int(0);
        e.Matches += r.Int(2);
        e.Wins += r.Int(3);
        e.Points += r.Int(4);
        e.Innings += r.Int(5);
        e.HighRun = std::max(e.HighRun, r.Int(6));
        e.WinningPoints += r.Int(3) * WinningPointsOf(static_cast<int>(r.Int(1)), types);
    }
    std::vector<RankEntry> table;
    for (auto& [id, e] : byAccount)
        table.push_back(e);
    std::sort(table.begin(), table.end(), [](const RankEntry& a, const RankEntry& b) {
        if (a.WinningPoints != b.WinningPoints) return a.WinningPoints > b.WinningPoints;
        if (a.Wins != b.Wins) return a.Wins > b.Wins;
        if (int c = CompareAverage(a.Points, a.Innings, b.Points, b.Innings); c != 0) return c > 0;
        return a.Account < b.Account;
    });
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i].Rank = static_cast<std::int64_t>(i) + 1;
    return table;
}

std::vector<std::int64_t> PlayerRanks(AccountStore& store, const std::vector<RankPeriod>& periods,
                                      std::int64_t now, const std::vector<J_GameType::INFO>& types,
                                      std::int64_t account) {
    // The player's own sums in each period, from one query over their ranked rows.
    std::vector<SqlValue> mine;
    std::string sums;
    for (RankPeriod period : periods) {
        auto [from, to] = PeriodBounds(period, now);
        std::string in = "CASE WHEN m.ended_at >= ? AND m.ended_at < ? THEN ";
        auto cell = [&](const std::string& value) {
            sums +=
                (sums.empty() ? "" : ", ") + std::string("COALESCE(SUM(") + in + value + " ELSE 0 END), 0)";
            mine.insert(mine.end(), {from, to});
        };
        cell("1");
        sums += ", COALESCE(SUM(" + in;
        mine.insert(mine.end(), {from, to});
        sums += "m.won * " + WinningPointsCase(types, mine) + " ELSE 0 END), 0)";
        cell("m.won");
        cell("m.points");
        cell("m.innings");
    }
    mine.push_back(account);
    auto me =
        store
            .Query("SELECT " + sums +
                       " FROM match_stats m JOIN accounts a ON a.idx = m.account_id AND a.deleted_at = '' "
                       "WHERE m.account_id = ? AND m.ranked = 1",
                   mine)
            .at(0);
    std::vector<std::int64_t> ranks;
    for (std::size_t k = 0; k < periods.size(); ++k) {
        const std::size_t c = k * 5;
        if (me.Int(c) == 0) {
            ranks.push_back(0);
            continue;
        }
        auto [from, to] = PeriodBounds(periods[k], now);
        const std::int64_t wp = me.Int(c + 1), wins = me.Int(c + 2), pts = me.Int(c + 3), inn = me.Int(c + 4);
        // The average as a fraction num/den (0/1 without innings), compared by cross-multiplying.
        const std::int64_t num = inn > 0 ? pts : 0, den = inn > 0 ? inn : 1;
        std::vector<SqlValue> params;
        std::string perType = WinningPointsCase(types, params);
        params.insert(params.end(), {from, to, wp, wp, wins, wins, den, num, den, num, account});
        auto ahead = store.Query(
            "SELECT COUNT(*) FROM (SELECT m.account_id AS id, SUM(m.won * " + perType +
                ") AS wp, SUM(m.won) AS w, "
                "CASE WHEN SUM(m.innings) > 0 THEN SUM(m.points) ELSE 0 END AS num, "
                "CASE WHEN SUM(m.innings) > 0 THEN SUM(m.innings) ELSE 1 END AS den "
                "FROM match_stats m JOIN accounts a ON a.idx = m.account_id AND a.deleted_at = '' "
                "WHERE m.ranked = 1 AND m.ended_at >= ? AND m.ended_at < ? GROUP BY m.account_id) t "
                "WHERE t.wp > ? OR (t.wp = ? AND (t.w > ? OR (t.w = ? AND (t.num * ? > ? * t.den "
                "OR (t.num * ? = ? * t.den AND t.id < ?)))))",
            params);
        ranks.push_back(ahead.at(0).Int(0) + 1);
    }
    return ranks;
}

std::int64_t PlayerRank(AccountStore& store, RankPeriod period, std::int64_t now,
                        const std::vector<J_GameType::INFO>& types, std::int64_t account) {
    return PlayerRanks(store, {period}, now, types, account).at(0);
}

std::string RankingJson(AccountStore& store, RankPeriod period, std::int64_t position, std::int64_t asking,
                        std::int64_t now, const std::vector<J_GameType::INFO>& types) {
    auto table = RankTable(store, period, now, types);
    J_Ranking out;
    auto entry = [&](const RankEntry& e) {
        J_Ranking::INFO i;
        auto a = store.Query("SELECT nickname, nation, picture, winning_points FROM accounts WHERE idx = ?",
                             {e.Account});
        i.IdxDB = e.Account;
        i.Rank = e.Rank;
        if (!a.empty()) {
            i.Nickname = a[0].Text(0);
            i.NationISO2 = a[0].Text(1);
            i.PicURL = a[0].Text(2);
            i.TotalWinningPoints = a[0].Int(3);
        }
        i.PointsAverage = e.Average();
        i.WinRate = e.WinRate();
        i.WinningPoints = e.WinningPoints;
        i.Highrun = e.HighRun;
        return i;
    };
    const std::size_t first = static_cast<std::size_t>(std::max<std::int64_t>(position, 0));
    for (std::size_t i = first; i < table.size() && i < first + 50; ++i)
        out.m_Info.push_back(entry(table[i]));
    for (const auto& e : table)
        if (e.Account == asking) out.m_Info.push_back(entry(e));
    return out.ToJSON();
}

std::string MyinfoJson(AccountStore& store, std::int64_t account, std::int64_t now,
                       const std::vector<J_GameType::INFO>& types) {
    J_Myinfo out;
    const RankPeriod periods[3] = {RankPeriod::Week, RankPeriod::Month, RankPeriod::Season};
    std::int64_t* bests[3] = {&out.BestWeelkyRank, &out.BestMonthlyRank, &out.BestSeasonRank};
    for (int i = 0; i < 3; ++i) {
        auto table = RankTable(store, periods[i], now, types);
        auto [from, to] = PeriodBounds(periods[i], now);
        Stats s = AccountStats(store, account, from, to);
        J_Myinfo::INFO e;
        e.Rank = RankOf(table, account);
        e.PointsAverage = Average(s);
        e.WinRate = WinRate(s);
        e.Highrun = s.HighRun;
        for (const auto& t : table)
            if (t.Account == account) e.WinningPoints = t.WinningPoints;
        out.m_Info.push_back(e);
        // The best rank the player has held when asked: kept per period kind.
        if (e.Rank > 0)
            store.Execute("INSERT INTO rank_bests (account_idx, period, best_rank) VALUES (?,?,?) "
                          "ON CONFLICT (account_idx, period) DO UPDATE SET best_rank = "
                          "CASE WHEN excluded.best_rank < rank_bests.best_rank THEN excluded.best_rank "
                          "ELSE rank_bests.best_rank END",
                          {account, static_cast<std::int64_t>(periods[i]), e.Rank});
        auto best = store.Query("SELECT best_rank FROM rank_bests WHERE account_idx = ? AND period = ?",
                                {account, static_cast<std::int64_t>(periods[i])});
        *bests[i] = best.empty() ? 0 : best[0].Int(0);
    }
    std::int64_t streak = 0;
    for (const auto& r : store.Query(
             "SELECT won FROM match_stats WHERE account_id = ? ORDER BY ended_at, match_id", {account})) {
        streak = r.Int(0) ? streak + 1 : 0;
        out.BestWinStreak = std::max(out.BestWinStreak, streak);
    }
    Stats all = AccountStats(store, account, INT64_MIN, INT64_MAX);
    out.BestHighrun = all.HighRun;
    out.TotalWin = all.Wins;
    return out.ToJSON();
}

std::optional<std::string> UserinfoJson(AccountStore& store, std::int64_t account, std::int64_t now,
                                        const std::vector<J_GameType::INFO>& types) {
    auto a = store.Query("SELECT nickname, nation, picture, winning_points FROM accounts WHERE idx = ? AND "
                         "deleted_at = ''",
                         {account});
    if (a.empty()) return std::nullopt;
    J_GetUserinfo out;
    out.Nickname = a[0].Text(0);
    out.NationISO2 = a[0].Text(1);
    out.PicURL = a[0].Text(2);
    out.WinningPoints = a[0].Int(3);
    auto ranks =
        PlayerRanks(store, {RankPeriod::Season, RankPeriod::Month, RankPeriod::Week}, now, types, account);
    out.Rank = ranks[0];
    out.RankMonthly = ranks[1];
    out.RankWeekly = ranks[2];
    Stats all = AccountStats(store, account, INT64_MIN, INT64_MAX);
    out.PointsAverage = Average(all);
    out.WinRate = WinRate(all);
    for (const auto& r :
         store.Query("SELECT item_name FROM items_owned WHERE account_idx = ? AND equipped = 1 "
                     "ORDER BY CASE item_type WHEN 'CUE' THEN 0 WHEN 'CHALK' THEN 1 ELSE 2 END",
                     {account}))
        out.m_ItemNames.push_back(r.Text(0));
    return out.ToJSON();
}

} // namespace srv
