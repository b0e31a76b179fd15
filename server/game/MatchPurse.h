#pragma once
// What a ranking match asks of the purse: the entry fees at the start, the prize and the
// winning points at the end, and the fees back when a match ends without a winner. Every
// call runs on the storage thread with the store the worker owns; a call that throws fails
// the match's storage job (the match room then answers as it would to a refusal).
//
// The null purse moves no money; it stands in until the purse with its ledger is wired in.

#include "server/store/AccountStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace srv {

struct MatchFees {
    std::int64_t Chalk = 0;
    std::int64_t Chips = 0;
};

class MatchPurse {
public:
    virtual ~MatchPurse() = default;
    // Takes the fee from both players in one transaction; false, taking nothing, when either
    // is short of it.
    virtual bool TakeEntryFees(AccountStore& store, std::string_view matchId, const std::array<std::int64_t, 2>& accounts,
                               const MatchFees& fee) = 0;
    // Pays the winner; at most once per match.
    virtual void PayPrize(AccountStore& store, std::string_view matchId, std::int64_t account, std::int64_t prizeChips,
                          std::int64_t winningPoints) = 0;
    // Gives back the fees taken for the match; at most once per match, nothing when none were.
    virtual void RefundEntryFees(AccountStore& store, std::string_view matchId) = 0;
};

std::unique_ptr<MatchPurse> MakeNullMatchPurse();

} // namespace srv
