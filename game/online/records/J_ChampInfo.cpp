/*
 * Maps the championship record to and from JSON through Fields and derives the player count from
 * Round.
 */
#include "game/online/records/J_ChampInfo.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_ChampInfo::Fields(Self& r, V& v) {
    v("StartDate", r.StartDate);
    v("EndDate", r.EndDate);
    v("Title", r.Title);
    v("Prize", r.Prize);
    v("Round", r.Round);
}

std::optional<J_ChampInfo> J_ChampInfo::FromJSON(std::string_view text) {
    return ReadRecord<J_ChampInfo>(text, "J_ChampInfo");
}

std::string J_ChampInfo::ToJSON() const {
    return WriteRecord(*this);
}

int J_ChampInfo::GetRound() const {
    static constexpr int kPlayers[] = {32, 16, 8, 4, 2};
    // Clamping keeps the index inside the five-entry table: -3 counts as 0 and gives 32, 7 counts
    // as 4 and gives 2.
    const int round = Round < 0 ? 0 : Round > 4 ? 4 : Round;
    return kPlayers[round];
}
