/*
 * Converts two connection flags to and from JSON; the reader takes true or false for them and
 * refuses numbers such as 1 with a warning.
 */
#include "game/online/records/J_UserConnectionState.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_UserConnectionState::Fields(Self& r, V& v) {
    v("Inactive", r.Inactive);
    v("Rejoin", r.Rejoin);
}

std::optional<J_UserConnectionState> J_UserConnectionState::FromJSON(std::string_view text) {
    return ReadRecord<J_UserConnectionState>(text, "J_UserConnectionState");
}

std::string J_UserConnectionState::ToJSON() const {
    return WriteRecord(*this);
}
