// The client's figures, measured through billiards --screenshot --timing at 1280 x 720 under
// whatever GL the machine has (Mesa's software renderer on a machine without a GPU): frame time
// median and p99 at rest and during a break, CPU per frame with drawing off, time from the
// program's start to its first complete frame (table, balls and HUD text drawn), and resident
// memory at the practice table. One JSON line per run, then a summary. Not a test: run it by
// hand (build/bench/bench_client [frames]).

#include "support/RunProgram.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(200, std::atoi(argv[1])) : 600;
    const std::string program = testsupport::ProgramPath("billiards");
    const std::string picture = "/tmp/bench-client-" + std::to_string(getpid()) + ".png";
    int failures = 0;
    for (const char* table : {"three-cushion", "four-ball", "eight-ball"})
        for (const char* scene : {"table", "break"})
            for (const char* draw : {"", " --no-draw"}) {
                const std::string cmd = "SDL_AUDIODRIVER=dummy " + program + " --screenshot " + picture +
                                        " --timing --size 1280x720 --frames " + std::to_string(frames) +
                                        " --table " + table + " --scene " + scene + draw;
                const auto run = testsupport::RunCommand(cmd);
                if (run.status != 0) {
                    std::cerr << "bench_client: " << cmd << " failed: " << run.err << "\n";
                    ++failures;
                    continue;
                }
                for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
                    const std::string line = run.out.substr(at, end - at);
                    if (line.find("\"timing\"") != std::string::npos) std::cout << line << "\n";
                }
            }
    std::remove(picture.c_str());
    return failures == 0 ? 0 : 1;
}
