#pragma once
// What the notices ask of parts of the game that live elsewhere: the connection manager
// (signed in? reconnect attempts so far), the game state (log the user out), the online
// session (forget the announced maintenance) and the platform (open the game's store page).
// Those parts install their answers when they come up; until then the notices see an
// offline game: not signed in, no attempts, and the actions only write a log line.
// One set per World.

#include <functional>

struct NoticeHooks {
    std::function<bool()> isLoggedIn;
    std::function<int()> reconnectCount;
    std::function<void()> userLogout;
    std::function<void()> clearMaintenanceStart;
    std::function<void()> openStorePage;

    static NoticeHooks& Get();

    bool IsLoggedIn() const { return isLoggedIn && isLoggedIn(); }
    int ReconnectCount() const { return reconnectCount ? reconnectCount() : 0; }
    void UserLogout() const;
    void ClearMaintenanceStart() const;
    void OpenStorePage() const;
};
