/*
 * Converts the takeover outcome to and from JSON; reading and writing share the field list in
 * Fields, so the key stays the same both ways.
 */
#include "game/online/records/J_AccountMigration.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_AccountMigration::Fields(Self& r, V& v) {
    v("Success", r.Success);
}

std::optional<J_AccountMigration> J_AccountMigration::FromJSON(std::string_view text) {
    return ReadRecord<J_AccountMigration>(text, "J_AccountMigration");
}

std::string J_AccountMigration::ToJSON() const {
    return WriteRecord(*this);
}
