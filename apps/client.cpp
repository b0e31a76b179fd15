// billiards: the game client. A window on the practice table; --screenshot renders headless
// to a PNG file. See --help.

#include "game/netplay/NetplayScenes.h"
#include "game/scenes/ClientApp.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The online client's controllers go on the screens the scene builders make.
    NetplayScenes::Install();
    return RunClient(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
