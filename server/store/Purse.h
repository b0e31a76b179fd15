#pragma once
// The purse: every change of a player's chips (`Gold`), chalk (`Chalk`, all of it) or free
// chalk (`ChalkFree`, the part the game gave away) is one database transaction that updates
// the account and writes one ledger row per account touched: the deltas, the balances before
// and after, a reason and a reference (what the money was for). So an account's balance is
// always the sum of its ledger, and a crash leaves a change either whole or absent.
//
// References name what moved the money: "match:ID" (entry fees, prizes, refunds),
// "item:NAME" (purchases and the default items), "request:ID" (a client's money request),
// "operator:NAME" (admin commands). `LedgerCheck` audits them.
//
// A Purse works on the store it is given, on the thread that owns that store (the storage
// worker's, or an admin command's own connection). Nothing here holds state between calls:
// the database is the purse. Every call may throw StoreError; a throw leaves nothing behind.
//
// Ranking matches, as the match code uses them:
//
//     Purse purse(store);
//     auto taken = purse.TakeEntryFees(stake);          // at MATCH_START
//     if (taken.Result != FeeResult::Taken) ...          // refuse the start
//     purse.PayPrize(stake.MatchId, winnerIdx);          // at MATCH_RESULT
//     purse.RefundEntryFees(stake.MatchId, "no winner"); // restart, no winner
//     purse.RefundOpenMatches("server restart");         // once at start-up
//
// Each settles a match at most once: paying twice, refunding after the prize or paying after
// a refund changes nothing and answers false.

#include "server/store/AccountStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace srv {

struct Balance {
    std::int64_t Gold = 0;
    std::int64_t Chalk = 0;     // all chalk
    std::int64_t ChalkFree = 0; // the free part of Chalk
    std::int64_t PaidChalk() const { return Chalk - ChalkFree; }
    bool operator==(const Balance&) const = default;
};

// A change of one account. `Chalk` changes all chalk; `ChalkFree` the free part of it (so
// granting 5 free chalk is {Chalk 5, ChalkFree 5}).
struct PurseDelta {
    std::int64_t Gold = 0;
    std::int64_t Chalk = 0;
    std::int64_t ChalkFree = 0;
};

// The terms of one ranking match: both players pay `FeeGold` chips and `FeeChalk` chalk,
// the winner gets `PrizeGold` chips and `WinningPoints` winning points.
struct MatchStake {
    std::string MatchId; // unique per match, kept forever (the ledger names it)
    int GameType = 0;    // J_GameType.INFO.Type
    std::int64_t AccountA = 0;
    std::int64_t AccountB = 0;
    std::int64_t FeeGold = 0;
    std::int64_t FeeChalk = 0;
    std::int64_t PrizeGold = 0;
    std::int64_t WinningPoints = 0;
};

enum class FeeResult {
    Taken,          // both paid, the match is open
    AlreadyTaken,   // this match id has its fees already; nothing changed
    ShortOfChalk,   // `Short` cannot pay the chalk fee; nothing changed
    ShortOfChips,   // `Short` cannot pay the chip fee; nothing changed
    UnknownAccount, // `Short` does not exist (or is deleted)
};

struct FeeOutcome {
    FeeResult Result = FeeResult::Taken;
    std::int64_t Short = 0; // the account that could not pay
    Balance A, B;           // balances after (when taken)
};

enum class BuyResult { Bought, AlreadyOwned, NotEnough, UnknownAccount };

// The state of a match's stake as stored.
struct StakeRecord {
    MatchStake Stake;
    std::string State; // "open", "paid" or "refunded"
    std::int64_t Winner = 0;
};

class Purse {
public:
    explicit Purse(AccountStore& store) : m_Store(store) {}

    // The account's balance, or none when it does not exist.
    std::optional<Balance> Get(std::int64_t accountIdx);

    // One change with its ledger row, in its own transaction. Refused (none, nothing changed)
    // when a balance would go below zero or the free chalk above all chalk.
    std::optional<Balance> Change(std::int64_t accountIdx, const PurseDelta& delta, std::string_view reason,
                                  std::string_view ref);

    // Ranking matches (see above). Chalk fees spend free chalk first.
    FeeOutcome TakeEntryFees(const MatchStake& stake);
    // Pays the prize and the winning points to `winnerIdx` (one of the two players); false
    // when the match is not open (unknown, paid or refunded) or the winner is no player.
    bool PayPrize(std::string_view matchId, std::int64_t winnerIdx);
    // Gives both players their fees back, free chalk as free chalk; false when not open.
    bool RefundEntryFees(std::string_view matchId, std::string_view reason);
    // Refunds every open match (a server that starts again ends the matches it ran without
    // a winner); returns their ids.
    std::vector<std::string> RefundOpenMatches(std::string_view reason);
    std::optional<StakeRecord> FindStake(std::string_view matchId);

    // Buys an item for `price` (chips and/or chalk, free chalk first) and owns it, in one
    // transaction with the ledger row "item:NAME". A price of zero still writes the row.
    BuyResult BuyItem(std::int64_t accountIdx, std::string_view itemName, std::string_view itemType,
                      std::int64_t priceGold, std::int64_t priceChalk, Balance* after = nullptr);

    // A money request sent by a client applied at most once: inside one transaction, the
    // answer stored for (account, requestId) is returned as it was, or `apply` runs (its
    // changes through ChangeInTransaction) and its answer is stored with it. `replayed` tells
    // which happened.
    std::string Once(std::int64_t accountIdx, std::string_view requestId,
                     const std::function<std::string()>& apply, bool* replayed = nullptr);

    // Change() inside a transaction the caller holds (Once, or a StoreTransaction).
    std::optional<Balance> ChangeInTransaction(std::int64_t accountIdx, const PurseDelta& delta,
                                               std::string_view reason, std::string_view ref);

    // The audit of `admin ledger-check`: one line per difference, none when all is well.
    // Every account's balances equal the sums of its ledger and each row's before + delta =
    // after; every owned item has its "item:NAME" row; every match has both fees, and its
    // prize (paid) or both refunds (refunded).
    std::vector<std::string> LedgerCheck();

private:
    // The store's nesting transaction: inside Once(), or inside the storage worker's grouped
    // commit, an operation is a savepoint of the outer transaction and commits with it.
    class Scope {
    public:
        explicit Scope(Purse& purse);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        void Commit();

    private:
        Purse& m_Purse;
        bool m_Done = false;
    };

    // Fires the crash point once the change is durable: now, or after the outermost commit.
    void AfterCommit(const char* point);

    AccountStore& m_Store;
};

} // namespace srv
