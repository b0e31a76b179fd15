/*
 * Maps the free-chalk offer to JSON and back.
 */
#include "game/online/records/J_GetFreeChalk.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_GetFreeChalk::Fields(Self& r, V& v) {
    v("Chalk", r.Chalk);
    v("LeftSec", r.LeftSec);
}

std::optional<J_GetFreeChalk> J_GetFreeChalk::FromJSON(std::string_view text) {
    return ReadRecord<J_GetFreeChalk>(text, "J_GetFreeChalk");
}

// A record still without an answer is written too, as {"Chalk":-1,"LeftSec":-1}.
std::string J_GetFreeChalk::ToJSON() const {
    return WriteRecord(*this);
}
