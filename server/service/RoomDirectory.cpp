/*
 * Files joinable rooms in sorted buckets, one per lobby and one per lobby, property and text, and
 * picks from a bucket for a random join. Update takes the old listing out through Remove and then
 * files the room anew, which keeps the three maps in step. The buckets hold plain pointers, so a
 * room must be removed before it is destroyed.
 */
#include "server/service/RoomDirectory.h"

namespace srv {

std::string RoomDirectory::IndexKey(const std::string& lobby, const std::string& property,
                                    const std::string& text) {
    // The zero bytes keep the parts apart: without them lobby "ab" with property "c" would share a
    // key with lobby "a" and property "bc".
    std::string key;
    key.reserve(lobby.size() + property.size() + text.size() + 2);
    key.append(lobby).push_back('\0');
    key.append(property).push_back('\0');
    key.append(text);
    return key;
}

void RoomDirectory::Remove(const Room& room) {
    auto it = m_Listed.find(&room);
    if (it == m_Listed.end()) return;
    // The keys and entry saved at listing time are used, not the room's present fields, because
    // those have often changed already and would lead to the wrong bucket.
    for (const auto& key : it->second.keys) {
        auto bucket = m_Index.find(key);
        if (bucket == m_Index.end()) continue;
        bucket->second.erase(it->second.entry);
        if (bucket->second.empty()) m_Index.erase(bucket);
    }
    auto lobby = m_ByLobby.find(it->second.lobby);
    if (lobby != m_ByLobby.end()) {
        lobby->second.erase(it->second.entry);
        if (lobby->second.empty()) m_ByLobby.erase(lobby);
    }
    m_Listed.erase(it);
}

void RoomDirectory::Update(Room& room) {
    Remove(room);
    if (!room.Open || !room.Visible || room.IsFull()) return;
    Listing listing;
    listing.lobby = room.Lobby;
    listing.entry = Entry{-room.PlayerCount(), room.Sequence, &room};
    for (const auto& name : room.LobbyProperties) {
        const std::string* text = room.Properties.String(name);
        if (!text) continue;
        listing.keys.push_back(IndexKey(room.Lobby, name, *text));
        m_Index[listing.keys.back()].insert(listing.entry);
    }
    m_ByLobby[room.Lobby].insert(listing.entry);
    m_Listed.emplace(&room, std::move(listing));
}

bool RoomDirectory::Matches(const Room& room, const svc::Table& filter, int maxPlayers) {
    if (maxPlayers > 0 && room.MaxPlayers != maxPlayers) return false;
    // A property the room has but does not list in the lobby counts as no match.
    for (const auto& [key, value] : filter) {
        const std::string* want = value.As<std::string>();
        const std::string* have = room.ListedText(key);
        if (!want || !have || *want != *have) return false;
    }
    return true;
}

Room* RoomDirectory::Find(const std::string& lobby, const svc::Table& filter, int maxPlayers,
                          svc::proto::MatchMode mode, std::uint64_t randomSeed) const {
    const std::set<Entry>* candidates = nullptr;
    if (filter.Empty()) {
        auto it = m_ByLobby.find(lobby);
        if (it == m_ByLobby.end()) return nullptr;
        candidates = &it->second;
    } else {
        // Every filter value must be text; the first one picks the bucket, the rest are checked.
        const auto& [key, value] = *filter.begin();
        const std::string* text = value.As<std::string>();
        if (!text) return nullptr;
        auto it = m_Index.find(IndexKey(lobby, key, *text));
        if (it == m_Index.end()) return nullptr;
        candidates = &it->second;
    }
    std::vector<Room*> matching;
    Room* oldest = nullptr;
    for (const Entry& e : *candidates) {
        if (!Matches(*e.room, filter, maxPlayers)) continue;
        if (mode == svc::proto::MatchMode::FillRoom) return e.room; // set order: fullest, then oldest
        if (mode == svc::proto::MatchMode::SerialMatching) {
            if (!oldest || e.room->Sequence < oldest->Sequence) oldest = e.room;
        } else {
            matching.push_back(e.room);
        }
    }
    if (mode == svc::proto::MatchMode::SerialMatching) return oldest;
    if (matching.empty()) return nullptr;
    // Each match is equally placed in the list: seed 7 with 3 matches picks index 7 % 3 = 1.
    return matching[randomSeed % matching.size()];
}

} // namespace srv
