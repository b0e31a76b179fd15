/*
 * Converts a turn result to and from JSON through one shared key list; an empty Balls is still
 * written, as [].
 */
#include "game/online/records/J_TurnResult.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_TurnResult::Fields(Self& r, V& v) {
    v("Cushion", r.Cushion);
    v("TurnCount", r.TurnCount);
    v("Balls", r.Balls);
}

std::optional<J_TurnResult> J_TurnResult::FromJSON(std::string_view text) {
    return ReadRecord<J_TurnResult>(text, "J_TurnResult");
}

std::string J_TurnResult::ToJSON() const {
    return WriteRecord(*this);
}
