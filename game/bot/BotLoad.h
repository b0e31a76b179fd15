#pragma once
// billiards-bot --load: many bot pairs against one server, for the figures (not a test). The
// program starts a billiards-server of this build with the demo's ranking rooms and its
// creation limits raised (or uses --server), forks worker processes that each play their share
// of the pairs, one ranking match after another per pair (disciplines in turn: pair i plays
// i mod 3), and after the window prints: matches finished, turns per second, the tables that
// differed from the striker's before the final positions, the matches whose two devices held
// other scores or turns, the server's CPU and memory, the clients' CPU and memory per bot, and
// the bytes of a stroke (SHOT, the COLLISION keyframes the game's recorder sends) and of the final
// positions per discipline.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace bot {

struct LoadOptions {
    int pairs = 200;
    double seconds = 600;
    int processes = 0;  // 0: one per 50 pairs, at most the cores this process may use
    int trials = 4;     // the three-cushion search's budget per stroke
    std::string server; // empty: a local server of its own
    std::uint64_t seed = 1;
    // The players: the game's own objects (OnlineBot, a thread each, game time at `pace` times
    // the wall clock), or the wire-level client (BotClient, every pair of a worker on its thread).
    bool gameObjects = false;
    double pace = 1;
};

int RunLoad(const LoadOptions& options, std::ostream& out, std::ostream& err);

} // namespace bot
