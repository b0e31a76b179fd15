/*
 * Reads and writes the account check as JSON through one list in Fields, whose order is the order
 * of the written keys; reordering its lines changes the output.
 */
#include "game/online/records/J_AccountMigrationCheck.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_AccountMigrationCheck::Fields(Self& r, V& v) {
    v("Exist", r.Exist);
    v("Nickname", r.Nickname);
    v("Gold", r.Gold);
    v("Chalk", r.Chalk);
    v("WinningPoints", r.WinningPoints);
}

std::optional<J_AccountMigrationCheck> J_AccountMigrationCheck::FromJSON(std::string_view text) {
    return ReadRecord<J_AccountMigrationCheck>(text, "J_AccountMigrationCheck");
}

std::string J_AccountMigrationCheck::ToJSON() const {
    return WriteRecord(*this);
}
