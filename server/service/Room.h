#pragma once
// One room of the service: at most a few actors (two in this game), its flags, its
// properties and the lobby it is listed in. Inactive actors keep their number until their
// time-to-live runs out, so a player who drops can rejoin as the same actor.

#include "game/online/service/Value.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace srv {

using Clock = std::chrono::steady_clock;

struct Actor {
    int Number = 0;
    std::uint64_t SessionId = 0; // 0 while inactive
    std::string UserId;
    std::string Name;
    bool Inactive = false;
    Clock::time_point InactiveUntil{};
};

struct Room {
    std::string Name;
    std::string Lobby;
    int MaxPlayers = 2;
    bool Open = true;
    bool Visible = true;
    bool PublishUserId = false;
    svc::Table Properties;
    std::vector<std::string> LobbyProperties; // the property names the lobby lists
    std::vector<Actor> Actors;
    int NextActor = 1;
    std::uint64_t Sequence = 0;                  // creation order, for serial matching
    std::optional<Clock::time_point> EmptyUntil; // set while nobody is active

    int ActiveCount() const;
    int PlayerCount() const { return static_cast<int>(Actors.size()); }
    bool IsFull() const { return PlayerCount() >= MaxPlayers; }
    // The lowest active actor number; 0 when nobody is active.
    int MasterActor() const;
    Actor* FindUser(const std::string& userId);
    Actor* FindActor(int number);
    // A lobby-listed property whose value is text; null when absent or not listed.
    const std::string* ListedText(const std::string& key) const;
};

} // namespace srv
