// billiards-server: the multiplayer service with the game server and the web documents.
#include "server/Server.h"
#include "server/game/Admin.h"

#include <csignal>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    // A log reader that goes away must cost log lines (EPIPE), not the server.
    std::signal(SIGPIPE, SIG_IGN);
    // Operator commands: `billiards-server admin --help`.
    if (argc > 1 && std::string_view(argv[1]) == "admin") return srv::RunAdmin(argc - 1, argv + 1);
    std::string error, help;
    auto config = srv::LoadServerConfig(argc, argv, error, &help);
    if (!config) {
        std::fprintf(stderr, "billiards-server: %s\n", error.c_str());
        return 2;
    }
    if (!help.empty()) {
        std::fputs(help.c_str(), stdout);
        return 0;
    }
    srv::Server server(*config);
    if (!server.Start(error)) {
        std::fprintf(stderr, "billiards-server: %s\n", error.c_str());
        return 1;
    }
    // Before the ready line: SIGTERM/SIGINT stop, SIGHUP reloads the configuration.
    server.HandleSignals();
    std::printf("billiards-server listening on %s\n", server.Address().c_str());
    std::fflush(stdout);
    server.Run(/*stopOnSignals=*/true);
    return 0;
}
