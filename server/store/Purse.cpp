#include "server/store/Purse.h"

#include "server/store/KillPoint.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace srv {

namespace {

std::string MatchRef(std::string_view matchId) {
    return "match:" + std::string(matchId);
}

std::string Text(std::int64_t v) {
    return std::to_string(v);
}

} // namespace

Purse::Scope::Scope(Purse& purse) : m_Purse(purse) {
    m_Purse.m_Store.Begin();
}

Purse::Scope::~Scope() {
    if (!m_Done) m_Purse.m_Store.Rollback();
}

void Purse::Scope::Commit() {
    m_Purse.m_Store.Commit();
    m_Done = true;
}

void Purse::AfterCommit(const char* point) {
    m_Store.AfterCommit([point] { KillPoint(point); });
}

std::optional<Balance> Purse::Get(std::int64_t accountIdx) {
    auto rows = m_Store.Query("SELECT gold, chalk, chalk_free FROM accounts WHERE idx = ?", {accountIdx});
    if (rows.empty()) return std::nullopt;
    return Balance{rows[0].Int(0), rows[0].Int(1), rows[0].Int(2)};
}

std::optional<Balance> Purse::ChangeInTransaction(std::int64_t accountIdx, const PurseDelta& d,
                                                  std::string_view reason, std::string_view ref) {
    // The checks sit in the UPDATE itself, so a concurrent writer (an operator's command on
    // its own connection) can never make a balance negative between a read and a write.
    auto rows = m_Store.Query(
        "UPDATE accounts SET gold = gold + ?, chalk = chalk + ?, chalk_free = chalk_free + ? "
        "WHERE idx = ? AND gold + ? >= 0 AND chalk + ? >= 0 AND chalk_free + ? >= 0 "
        "AND chalk_free + ? <= chalk + ? RETURNING gold, chalk, chalk_free",
        {d.Gold, d.Chalk, d.ChalkFree, accountIdx, d.Gold, d.Chalk, d.ChalkFree, d.ChalkFree, d.Chalk});
    if (rows.empty()) return std::nullopt;
    Balance after{rows[0].Int(0), rows[0].Int(1), rows[0].Int(2)};
    m_Store.Execute(
        "INSERT INTO ledger (account_idx, gold_delta, chalk_delta, chalk_free_delta, reason, ref, "
        "created_at, gold_before, gold_after, chalk_before, chalk_after, chalk_free_before, "
        "chalk_free_after) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {accountIdx, d.Gold, d.Chalk, d.ChalkFree, std::string(reason), std::string(ref), UtcNowText(),
         after.Gold - d.Gold, after.Gold, after.Chalk - d.Chalk, after.Chalk, after.ChalkFree - d.ChalkFree,
         after.ChalkFree});
    return after;
}

std::optional<Balance> Purse::Change(std::int64_t accountIdx, const PurseDelta& delta,
                                     std::string_view reason, std::string_view ref) {
    Scope tx(*this);
    auto after = ChangeInTransaction(accountIdx, delta, reason, ref);
    if (!after) return std::nullopt; // the transaction rolls back: nothing was written
    tx.Commit();
    return after;
}

FeeOutcome Purse::TakeEntryFees(const MatchStake& stake) {
    if (stake.AccountA == stake.AccountB || stake.FeeGold < 0 || stake.FeeChalk < 0 || stake.PrizeGold < 0)
        throw StoreError("entry fees: a match needs two different players and no negative amounts");
    FeeOutcome out;
    Scope tx(*this);
    if (!m_Store.Query("SELECT state FROM purse_matches WHERE match_id = ?", {stake.MatchId}).empty()) {
        out.Result = FeeResult::AlreadyTaken;
        return out;
    }
    std::int64_t freeSpent[2] = {0, 0};
    Balance* after[2] = {&out.A, &out.B};
    const std::int64_t players[2] = {stake.AccountA, stake.AccountB};
    for (int i = 0; i < 2; ++i) {
        auto rows = m_Store.Query(
            "SELECT gold, chalk, chalk_free FROM accounts WHERE idx = ? AND deleted_at = ''", {players[i]});
        out.Short = players[i];
        if (rows.empty()) {
            out.Result = FeeResult::UnknownAccount;
            return out;
        }
        Balance b{rows[0].Int(0), rows[0].Int(1), rows[0].Int(2)};
        if (b.Chalk < stake.FeeChalk) {
            out.Result = FeeResult::ShortOfChalk;
            return out;
        }
        if (b.Gold < stake.FeeGold) {
            out.Result = FeeResult::ShortOfChips;
            return out;
        }
        freeSpent[i] = std::min(b.ChalkFree, stake.FeeChalk);
    }
    for (int i = 0; i < 2; ++i) {
        auto changed = ChangeInTransaction(players[i], {-stake.FeeGold, -stake.FeeChalk, -freeSpent[i]},
                                           "entry fee", MatchRef(stake.MatchId));
        if (!changed) throw StoreError("entry fee: the balance changed during the transaction");
        *after[i] = *changed;
    }
    out.Short = 0;
    m_Store.Execute(
        "INSERT INTO purse_matches (match_id, game_type, account_a, account_b, fee_gold, fee_chalk, "
        "fee_free_a, fee_free_b, prize_gold, winning_points, state, created_at) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,'open',?)",
        {stake.MatchId, std::int64_t{stake.GameType}, stake.AccountA, stake.AccountB, stake.FeeGold,
         stake.FeeChalk, freeSpent[0], freeSpent[1], stake.PrizeGold, stake.WinningPoints, UtcNowText()});
    tx.Commit();
    out.Result = FeeResult::Taken;
    return out;
}

std::optional<StakeRecord> Purse::FindStake(std::string_view matchId) {
    auto rows =
        m_Store.Query("SELECT match_id, game_type, account_a, account_b, fee_gold, fee_chalk, prize_gold, "
                      "winning_points, state, winner FROM purse_matches WHERE match_id = ?",
                      {std::string(matchId)});
    if (rows.empty()) return std::nullopt;
    const SqlRow& r = rows[0];
    StakeRecord s;
    s.Stake = {r.Text(0), static_cast<int>(r.Int(1)), r.Int(2), r.Int(3), r.Int(4), r.Int(5), r.Int(6),
               r.Int(7)};
    s.State = r.Text(8);
    s.Winner = r.Int(9);
    return s;
}

bool Purse::PayPrize(std::string_view matchId, std::int64_t winnerIdx) {
    KillPoint("prize.before");
    Scope tx(*this);
    auto stake = FindStake(matchId);
    if (!stake || stake->State != "open") return false;
    if (winnerIdx != stake->Stake.AccountA && winnerIdx != stake->Stake.AccountB) return false;
    // The state moves first, guarded by its old value: of two payouts racing on two
    // connections only one changes the row.
    if (m_Store.Execute("UPDATE purse_matches SET state = 'paid', winner = ?, settled_at = ? "
                        "WHERE match_id = ? AND state = 'open'",
                        {winnerIdx, UtcNowText(), std::string(matchId)}) != 1)
        return false;
    KillPoint("prize.settled");
    if (!ChangeInTransaction(winnerIdx, {stake->Stake.PrizeGold, 0, 0}, "prize", MatchRef(matchId)))
        throw StoreError("prize: the winner's account is gone");
    KillPoint("prize.credited");
    m_Store.Execute("UPDATE accounts SET winning_points = winning_points + ? WHERE idx = ?",
                    {stake->Stake.WinningPoints, winnerIdx});
    tx.Commit();
    AfterCommit("prize.committed");
    return true;
}

bool Purse::RefundEntryFees(std::string_view matchId, std::string_view reason) {
    Scope tx(*this);
    auto rows = m_Store.Query(
        "SELECT account_a, account_b, fee_gold, fee_chalk, fee_free_a, fee_free_b FROM purse_matches "
        "WHERE match_id = ? AND state = 'open'",
        {std::string(matchId)});
    if (rows.empty()) return false;
    if (m_Store.Execute("UPDATE purse_matches SET state = 'refunded', settled_at = ? WHERE match_id = ? AND "
                        "state = 'open'",
                        {UtcNowText(), std::string(matchId)}) != 1)
        return false;
    const SqlRow& r = rows[0];
    std::string why = "refund";
    if (!reason.empty()) why += " (" + std::string(reason) + ")";
    for (int i = 0; i < 2; ++i) {
        // A deleted account gets its fee back too: deletion keeps the purse's history.
        PurseDelta back{r.Int(2), r.Int(3), r.Int(4 + i)};
        if (!ChangeInTransaction(r.Int(i), back, why, MatchRef(matchId)))
            throw StoreError("refund: account " + Text(r.Int(i)) + " is gone");
    }
    tx.Commit();
    return true;
}

std::vector<std::string> Purse::RefundOpenMatches(std::string_view reason) {
    std::vector<std::string> ids;
    for (const auto& row :
         m_Store.Query("SELECT match_id FROM purse_matches WHERE state = 'open' ORDER BY match_id"))
        if (RefundEntryFees(row.Text(0), reason)) ids.push_back(row.Text(0));
    return ids;
}

BuyResult Purse::BuyItem(std::int64_t accountIdx, std::string_view itemName, std::string_view itemType,
                         std::int64_t priceGold, std::int64_t priceChalk, Balance* after) {
    KillPoint("buy.before");
    Scope tx(*this);
    auto rows = m_Store.Query(
        "SELECT gold, chalk, chalk_free FROM accounts WHERE idx = ? AND deleted_at = ''", {accountIdx});
    if (rows.empty()) return BuyResult::UnknownAccount;
    if (!m_Store
             .Query("SELECT 1 FROM items_owned WHERE account_idx = ? AND item_name = ?",
                    {accountIdx, std::string(itemName)})
             .empty())
        return BuyResult::AlreadyOwned;
    Balance b{rows[0].Int(0), rows[0].Int(1), rows[0].Int(2)};
    if (b.Gold < priceGold || b.Chalk < priceChalk) return BuyResult::NotEnough;
    std::int64_t freeSpent = std::min(b.ChalkFree, priceChalk);
    auto changed = ChangeInTransaction(accountIdx, {-priceGold, -priceChalk, -freeSpent}, "purchase",
                                       "item:" + std::string(itemName));
    if (!changed) return BuyResult::NotEnough;
    KillPoint("buy.debited");
    m_Store.Execute("INSERT INTO items_owned (account_idx, item_name, item_type, equipped, acquired_at) "
                    "VALUES (?,?,?,0,?)",
                    {accountIdx, std::string(itemName), std::string(itemType), UtcNowText()});
    tx.Commit();
    AfterCommit("buy.committed");
    if (after) *after = *changed;
    return BuyResult::Bought;
}

std::string Purse::Once(std::int64_t accountIdx, std::string_view requestId,
                        const std::function<std::string()>& apply, bool* replayed) {
    Scope tx(*this);
    auto rows = m_Store.Query("SELECT answer FROM money_requests WHERE account_idx = ? AND request_id = ?",
                              {accountIdx, std::string(requestId)});
    if (!rows.empty()) {
        if (replayed) *replayed = true;
        return rows[0].Text(0);
    }
    std::string answer = apply();
    m_Store.Execute(
        "INSERT INTO money_requests (account_idx, request_id, answer, created_at) VALUES (?,?,?,?)",
        {accountIdx, std::string(requestId), answer, UtcNowText()});
    tx.Commit();
    if (replayed) *replayed = false;
    return answer;
}

std::vector<std::string> Purse::LedgerCheck() {
    std::vector<std::string> out;
    // Balances against the sums of the ledger.
    for (const auto& r : m_Store.Query(
             "SELECT a.idx, a.gold, a.chalk, a.chalk_free, COALESCE(SUM(l.gold_delta), 0), "
             "COALESCE(SUM(l.chalk_delta), 0), COALESCE(SUM(l.chalk_free_delta), 0) FROM accounts a "
             "LEFT JOIN ledger l ON l.account_idx = a.idx GROUP BY a.idx, a.gold, a.chalk, a.chalk_free "
             "ORDER BY a.idx")) {
        if (r.Int(1) != r.Int(4) || r.Int(2) != r.Int(5) || r.Int(3) != r.Int(6))
            out.push_back("account " + r.Text(0) + ": balance gold " + r.Text(1) + " chalk " + r.Text(2) +
                          " free " + r.Text(3) + " but ledger sums gold " + r.Text(4) + " chalk " +
                          r.Text(5) + " free " + r.Text(6));
    }
    // Each row's own arithmetic, and each row starting where the account's previous one ended.
    std::int64_t account = -1;
    Balance last;
    for (const auto& r : m_Store.Query(
             "SELECT id, account_idx, gold_delta, chalk_delta, chalk_free_delta, gold_before, gold_after, "
             "chalk_before, chalk_after, chalk_free_before, chalk_free_after FROM ledger ORDER BY "
             "account_idx, id")) {
        Balance before{r.Int(5), r.Int(7), r.Int(9)};
        Balance after{r.Int(6), r.Int(8), r.Int(10)};
        if (before.Gold + r.Int(2) != after.Gold || before.Chalk + r.Int(3) != after.Chalk ||
            before.ChalkFree + r.Int(4) != after.ChalkFree)
            out.push_back("ledger row " + r.Text(0) + ": before + delta differs from after");
        if (r.Int(1) != account) {
            account = r.Int(1);
            last = Balance{};
        }
        if (!(before == last))
            out.push_back("ledger row " + r.Text(0) + " of account " + r.Text(1) +
                          ": does not start where the account's previous row ended");
        last = after;
    }
    // Owned items and their rows.
    for (const auto& r : m_Store.Query(
             "SELECT o.account_idx, o.item_name FROM items_owned o WHERE NOT EXISTS (SELECT 1 FROM ledger l "
             "WHERE l.account_idx = o.account_idx AND l.ref = 'item:' || o.item_name) ORDER BY "
             "o.account_idx"))
        out.push_back("account " + r.Text(0) + " owns " + r.Text(1) + " without its ledger row");
    // Matches: fees, and prize or refunds.
    struct Rows {
        int Count = 0;
        std::int64_t Gold = 0, Chalk = 0;
    };
    std::map<std::tuple<std::string, std::int64_t, std::string>, Rows> byKind; // (ref, account, kind)
    for (const auto& r : m_Store.Query("SELECT ref, account_idx, reason, gold_delta, chalk_delta FROM ledger "
                                       "WHERE ref LIKE 'match:%'")) {
        std::string kind = r.Text(2).rfind("refund", 0) == 0 ? "refund" : r.Text(2);
        auto& e = byKind[{r.Text(0), r.Int(1), kind}];
        e.Count += 1;
        e.Gold += r.Int(3);
        e.Chalk += r.Int(4);
    }
    std::map<std::tuple<std::string, std::int64_t, std::string>, bool> seen;
    auto expect = [&](const std::string& match, std::int64_t acc, const std::string& kind, std::int64_t gold,
                      std::int64_t chalk) {
        std::tuple<std::string, std::int64_t, std::string> key{MatchRef(match), acc, kind};
        seen[key] = true;
        auto it = byKind.find(key);
        if (it == byKind.end() || it->second.Count != 1 || it->second.Gold != gold ||
            it->second.Chalk != chalk)
            out.push_back("match " + match + ": account " + Text(acc) + " has " +
                          Text(it == byKind.end() ? 0 : it->second.Count) + " " + kind +
                          " rows, expected one of " + Text(gold) + " chips and " + Text(chalk) + " chalk");
    };
    for (const auto& r :
         m_Store.Query("SELECT match_id, account_a, account_b, fee_gold, fee_chalk, prize_gold, "
                       "state, winner FROM purse_matches ORDER BY match_id")) {
        std::string id = r.Text(0);
        std::int64_t a = r.Int(1), b = r.Int(2), fee = r.Int(3), chalk = r.Int(4);
        expect(id, a, "entry fee", -fee, -chalk);
        expect(id, b, "entry fee", -fee, -chalk);
        if (r.Text(6) == "paid") {
            expect(id, r.Int(7), "prize", r.Int(5), 0);
        } else if (r.Text(6) == "refunded") {
            expect(id, a, "refund", fee, chalk);
            expect(id, b, "refund", fee, chalk);
        }
    }
    for (const auto& [key, rows] : byKind)
        if (!seen.count(key))
            out.push_back(std::get<0>(key) + ": account " + Text(std::get<1>(key)) + " has " +
                          Text(rows.Count) + " unexpected " + std::get<2>(key) + " rows");
    return out;
}

} // namespace srv
