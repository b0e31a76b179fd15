/*
 * Turns a one-flag record into JSON text and back; both directions go through the same field list
 * in Fields.
 */
#include "game/online/records/J_DeleteAccount.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_DeleteAccount::Fields(Self& r, V& v) {
    v("Success", r.Success);
}

std::optional<J_DeleteAccount> J_DeleteAccount::FromJSON(std::string_view text) {
    return ReadRecord<J_DeleteAccount>(text, "J_DeleteAccount");
}

std::string J_DeleteAccount::ToJSON() const {
    return WriteRecord(*this);
}
