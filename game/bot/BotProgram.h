#pragma once
// billiards-bot: headless players against a server.
//
//   billiards-bot --server ws://host:port/ --table three-cushion|four-ball|eight-ball
//                 --match ranking|friendly|private [--code DIGITS] [--matches N] [--seed S]
//   billiards-bot --demo [--seed S]
//   billiards-bot --load PAIRS [--seconds S] [--processes P] [--trials T] [--server URL]
//
// With --server one bot signs in as a guest and plays N matches of that kind, printing a line
// per turn and one per match; it ends with 0 when they are played, 1 when something fails.
// --demo starts a billiards-server of this build on a fresh SQLite database in a temporary
// folder (free port, short times) and two bots that play a ranking match of each discipline;
// it ends with 0 after the three matches, 1 with the reason when the server does not start or a
// match fails or stalls. --load runs many pairs for the figures (BotLoad.h). Bad options: a
// message and the status 2.

#include <iosfwd>
#include <string>
#include <vector>

namespace bot {

// The server settings of the demo (and the end-to-end tests): short times-to-live, waits and
// shot clocks, and one ranking room per discipline with a small win point.
std::string DemoServerConfig(int shotSeconds = 15);

int RunBotProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace bot
