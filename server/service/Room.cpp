/*
 * Answers questions about a room by scanning its actors and listed property names afresh on each
 * call, so changed fields show at once.
 */
#include "server/service/Room.h"

#include <algorithm>

namespace srv {

int Room::ActiveCount() const {
    return static_cast<int>(
        std::count_if(Actors.begin(), Actors.end(), [](const Actor& a) { return !a.Inactive; }));
}

int Room::MasterActor() const {
    int best = 0;
    // Actor numbers start at 1, so 0 can mean none: active 5 and 3 with inactive 2 give 3.
    for (const auto& a : Actors)
        if (!a.Inactive && (best == 0 || a.Number < best)) best = a.Number;
    return best;
}

Actor* Room::FindUser(const std::string& userId) {
    for (auto& a : Actors)
        if (a.UserId == userId) return &a;
    return nullptr;
}

Actor* Room::FindActor(int number) {
    for (auto& a : Actors)
        if (a.Number == number) return &a;
    return nullptr;
}

const std::string* Room::ListedText(const std::string& key) const {
    if (std::find(LobbyProperties.begin(), LobbyProperties.end(), key) == LobbyProperties.end())
        return nullptr;
    return Properties.String(key);
}

} // namespace srv
