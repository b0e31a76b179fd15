#include "game/util/KeyChain.h"

void KeyChain::LoginGameCenter() {}

int KeyChain::IsGameCenterReady() {
    return -1;
}

std::string KeyChain::GetGameCenterPlayerID() {
    return {};
}

std::string KeyChain::GetGameCenterPlayerDisplayName() {
    return {};
}
