#pragma once
// The practice mode of billiards-sim: plays a practice game of one table headless and prints
// one JSON object per shot and a last summary object, each on its own line.
//
//   billiards-sim --practice --table three-cushion|four-ball|eight-ball [--shots N] [--seed S]
//
// The strokes are chosen as a player might (PracticeDriver::SuggestStroke) from the seeded
// generator; the eight-ball rack comes from the same seed. Bad arguments give a message on
// `err` and the exit status 2.

#include <iosfwd>
#include <string>
#include <vector>

// Whether the arguments ask for the practice mode (they contain "--practice").
bool IsPracticeSim(const std::vector<std::string>& args);
// Runs it; `args` are the program's arguments without its name. Returns the exit status.
int RunPracticeSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
