#pragma once
// The master's list of rooms that can be joined, per lobby, indexed by the text of each
// lobby-listed property. Matchmaking is an exact lookup: a filter {"C0": text} finds the
// rooms whose "C0" is that text character for character. No query language is involved,
// so nothing a client sends is ever interpreted.

#include "server/service/Room.h"

#include "game/online/service/Protocol.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace srv {

class RoomDirectory {
public:
    // Lists, relists or unlists the room after any change of its flags, players or
    // properties. A room is listed while it is open, visible and not full.
    void Update(Room& room);
    void Remove(const Room& room);

    // The room to send a random join to, or null. `maxPlayers` 0 accepts any size. Fill mode
    // takes the fullest room first (then the oldest), serial the oldest, random any.
    Room* Find(const std::string& lobby, const svc::Table& filter, int maxPlayers, svc::proto::MatchMode mode,
               std::uint64_t randomSeed) const;

    std::size_t ListedCount() const { return m_Listed.size(); }

private:
    struct Entry {
        int negPlayers; // fuller first
        std::uint64_t sequence;
        Room* room;
        bool operator<(const Entry& o) const {
            return negPlayers != o.negPlayers ? negPlayers < o.negPlayers : sequence < o.sequence;
        }
    };
    struct Listing {
        std::string lobby;
        std::vector<std::string> keys; // index keys the room sits under
        Entry entry;
    };
    static std::string IndexKey(const std::string& lobby, const std::string& property,
                                const std::string& text);
    static bool Matches(const Room& room, const svc::Table& filter, int maxPlayers);

    std::unordered_map<std::string, std::set<Entry>> m_Index;   // lobby + property + text
    std::unordered_map<std::string, std::set<Entry>> m_ByLobby; // every listed room of a lobby
    std::unordered_map<const Room*, Listing> m_Listed;
};

} // namespace srv
