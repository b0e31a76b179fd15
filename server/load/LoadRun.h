#pragma once
// The load program's run (billiards-load, apps/load.cpp): rooms of two clients through the real
// sign-in and matchmaking of a server, each room's striker sending small events at a fixed rate,
// the delivery latency of each, and the server's CPU and memory; or, with `matches`, whole
// matches played to their end by scripted TURN_RESULTs, timed to their TURN_NEXT. See
// server/load/README.md.
//
// The first process starts the server (or checks that a given one answers), forks the client
// processes, watches them and the server, prints a progress line each second and gathers the
// results; a run that cannot work ends at once with the reason, and the server it started is
// stopped and its folder removed however the run ends.

#include <optional>
#include <string>
#include <vector>

namespace srv::load {

struct LoadOptions {
    int rooms = 100;
    double seconds = 10;
    double rate = 60;   // events per second per striker
    int threads = 0;    // network threads per client process; 0: chosen from the cores and processes
    int processes = 0;  // client processes; 0: one per 500 rooms, at most half the cores
    std::string server; // an address to use instead of starting a server
    std::string serverBinary;
    std::vector<int> serverCpus; // the CPUs of the server it starts; the clients get the others
    // Match mode when above 0: this many three-cushion matches kept running (`rooms` and `rate`
    // are then unused), each to `winPoint`, its striker reporting `turnsPerSecond` results.
    int matches = 0;
    int winPoint = 10;
    double turnsPerSecond = 1;
};

// The match mode's warm-up before the measured `seconds`: one match's length and a second, over
// which the tables start their first matches.
double MatchWarmup(const LoadOptions& o);

// Rooms one client process serves well; more and its own loop adds to the latency measured.
constexpr int kRoomsPerProcess = 500;

// ws://host:port/ or wss://host:port/ (an IPv6 host in brackets); none when the text is not one.
struct ServerAddress {
    std::string host, port;
};
std::optional<ServerAddress> ParseServerAddress(const std::string& text);

// The whole run; the program's exit status (0: every event arrived, 1: a failure, said on
// standard error, 128 + a signal that ended it).
int RunLoad(LoadOptions options);

} // namespace srv::load
