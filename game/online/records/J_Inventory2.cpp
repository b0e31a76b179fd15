/*
 * Maps the id lists and equipped ids to JSON and back.
 */
#include "game/online/records/J_Inventory2.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_Inventory2::Fields(Self& r, V& v) {
    v("Cue", r.Cue);
    v("Chalk", r.Chalk);
    v("Ball", r.Ball);
    v("Cue_Used", r.Cue_Used);
    v("Chalk_Used", r.Chalk_Used);
    v("Ball_Used", r.Ball_Used);
    v("ErrorCode", r.ErrorCode);
    v("Cur_Chalk", r.Cur_Chalk);
    v("Cur_Gold", r.Cur_Gold);
}

std::optional<J_Inventory2> J_Inventory2::FromJSON(std::string_view text) {
    return ReadRecord<J_Inventory2>(text, "J_Inventory2");
}

std::string J_Inventory2::ToJSON() const {
    return WriteRecord(*this);
}

// One search covers the three lists: with Cue {1, 2} and Ball {7}, 7 is found in the last list and
// 9 gives false. The equipped ids are not consulted.
bool J_Inventory2::HasItem(int Idx) const {
    for (const std::vector<int>* kind : {&Cue, &Chalk, &Ball})
        for (int owned : *kind)
            if (owned == Idx) return true;
    return false;
}
