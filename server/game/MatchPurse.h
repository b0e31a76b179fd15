#pragma once
// What a ranking match asks of the purse: the entry fees at the start, the prize and the
// winning points at the end, and the fees back when a match ends without a winner. Every
// call runs on the storage thread with the store the worker owns; a call that throws fails
// the match's storage job (the match room then answers as it would to a refusal).
//
// The ledger purse (server/store/Purse.h) is the one the server uses; the null purse moves no
// money (for a store without the purse's tables).

#include "server/store/AccountStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace srv {

// A ranking match's money: what each player pays and what the winner gets.
struct MatchTerms {
    int TypeDb = 0; // the room type (J_GameType::INFO::Type)
    std::int64_t Chalk = 0;
    std::int64_t Chips = 0;
    std::int64_t PrizeChips = 0;
    std::int64_t WinningPoints = 0;
};

class MatchPurse {
public:
    virtual ~MatchPurse() = default;
    // Takes the fee from both players in one transaction; false, taking nothing, when either
    // is short of it.
    virtual bool TakeEntryFees(AccountStore& store, std::string_view matchId,
                               const std::array<std::int64_t, 2>& accounts, const MatchTerms& terms) = 0;
    // Pays the winner the prize and the winning points of the terms; at most once per match.
    virtual void PayPrize(AccountStore& store, std::string_view matchId, std::int64_t account) = 0;
    // Gives back the fees taken for the match; at most once per match, nothing when none were.
    virtual void RefundEntryFees(AccountStore& store, std::string_view matchId, std::string_view reason) = 0;
    // Gives back the fees of every match still holding them (at start: none is running);
    // returns their ids.
    virtual std::vector<std::string> RefundAllOpen(AccountStore& store, std::string_view reason) = 0;
};

std::unique_ptr<MatchPurse> MakeNullMatchPurse();
std::unique_ptr<MatchPurse> MakeLedgerMatchPurse();

} // namespace srv
