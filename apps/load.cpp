// billiards-load: the load program's options; the run itself is srv::load::RunLoad
// (server/load/LoadRun.h).

#include "engine/core/CommandLine.h"
#include "server/load/LoadRun.h"

#include <filesystem>
#include <iostream>
#include <sched.h>

namespace {

const char* kAbout =
    "billiards-load: opens rooms of two clients through the sign-in and matchmaking of a server,\n"
    "has each room's striker send small events at a fixed rate and measures how long they take to\n"
    "reach the other player, with the server's CPU and memory. By default it starts its own\n"
    "billiards-server (from the folder of this program) on a free port with a fresh database\n"
    "(BILLIARDS_DB in the environment names another, e.g. a postgresql:// URL). With --matches it\n"
    "plays whole matches instead and times each TURN_RESULT to its TURN_NEXT.";

// A number above zero (and finite: nan and inf are refused before this runs).
CLI::Validator AboveZero() {
    // An empty result tells CLI11 that the value is accepted; other text is the error to show.
    // stod throws on text that is no number, so this check has to follow one that refuses such
    // text.
    return CLI::Validator(
        [](std::string& text) {
            return std::stod(text) > 0 ? std::string() : "\"" + text + "\" is not above 0";
        },
        "");
}

CLI::Validator ServerAddress() {
    return CLI::Validator(
        [](std::string& text) {
            return srv::load::ParseServerAddress(text)
                       ? std::string()
                       : "\"" + text + "\" is not an address ws://host:port/ or wss://host:port/";
        },
        "ADDRESS");
}

} // namespace

int main(int argc, char** argv) {
    srv::load::LoadOptions o;
    CLI::App app(kAbout, "billiards-load");
    app.add_option("--rooms", o.rooms, "rooms of two clients, 1..20000")
        ->check(eng::WholeNumber(1, 20000))
        ->capture_default_str();
    app.add_option("--seconds", o.seconds, "how long each striker sends")
        ->check(eng::FiniteNumber())
        ->check(AboveZero())
        ->capture_default_str();
    app.add_option("--rate", o.rate, "events per second per striker, above 0 and at most 1000")
        ->check(eng::Between(0, 1000))
        ->check(AboveZero())
        ->capture_default_str();
    app.add_option(
           "--threads", o.threads,
           "network threads of each client process (0: half the cores shared by the processes, 1 to 8)")
        ->check(eng::WholeNumber(0, 1024))
        ->capture_default_str();
    app.add_option("--processes", o.processes,
                   "client processes (0: one per " + std::to_string(srv::load::kRoomsPerProcess) +
                       " rooms, at most half the cores)")
        ->check(eng::WholeNumber(0, 64))
        ->capture_default_str();
    app.add_option(
           "--server", o.server,
           "ws://host:port/ of a running server to use (no CPU or memory figures) instead of starting one; "
           "raise its per-address limits as for the server this program starts")
        ->check(ServerAddress());
    app.add_option(
           "--matches", o.matches,
           "match mode: this many three-cushion matches kept running, played to their end by scripted "
           "TURN_RESULTs timed to their TURN_NEXT (--rooms and --rate are then unused), 1..20000")
        ->check(eng::WholeNumber(1, 20000));
    app.add_option(
           "--win-point", o.winPoint,
           "match mode: the points a match is played to (it lasts this many turns and one more), 1..100")
        ->check(eng::WholeNumber(1, 100))
        ->capture_default_str();
    app.add_option("--turn-rate", o.turnsPerSecond,
                   "match mode: TURN_RESULTs per second per match, above 0 and at most 100")
        ->check(eng::Between(0, 100))
        ->check(AboveZero())
        ->capture_default_str();
    app.add_option("--server-cpus", o.serverCpus,
                   "CPUs to pin the server it starts to (the client processes keep the other CPUs of this "
                   "program), so that the server's figures are its own")
        ->delimiter(',')
        ->check(eng::WholeNumber(0, CPU_SETSIZE - 1));
    if (const std::optional<int> status = eng::ParseCommandLine(app, argc, argv, std::cout, std::cerr))
        return *status;
    o.serverBinary = (std::filesystem::path(argv[0]).parent_path() / "billiards-server").string();
    return srv::load::RunLoad(std::move(o));
}
