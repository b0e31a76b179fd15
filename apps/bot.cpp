// billiards-bot: headless players of online matches, and --demo (see game/bot/BotProgram.h).
#include "game/bot/BotProgram.h"

#include <iostream>

int main(int argc, char** argv) {
    return bot::RunBotProgram(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
