/*
 * Maps the login data to JSON and back.
 */
#include "game/online/records/J_LoginInfo.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_LoginInfo::Fields(Self& r, V& v) {
    // Listed like the other fields, so the key appears in the JSON even when its text is empty.
    v("ID", r.ID);
    v("Nickname", r.Nickname);
    v("VersionCode", r.VersionCode);
    v("ClientVersion", r.ClientVersion);
    v("InGameScene", r.InGameScene);
    v("ID2", r.ID2);
}

std::optional<J_LoginInfo> J_LoginInfo::FromJSON(std::string_view text) {
    return ReadRecord<J_LoginInfo>(text, "J_LoginInfo");
}

std::string J_LoginInfo::ToJSON() const {
    return WriteRecord(*this);
}
