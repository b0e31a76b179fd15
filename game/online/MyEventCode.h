#pragma once
// The byte codes shared by the client, the game server and the two devices of a room:
// every request to the game server (operation 100, the code in parameter key 0), every
// server message and every event between the players carries one. MyErrorCode is the
// reason text of a refused sign-in.

#include <cstdint>
#include <string_view>

enum class MyEventCode : int {
    NONE = -1,
    USERINFO = 0,
    CHAMPINFO = 1,
    MATCH_USERINFO = 2,
    MATCH_ITEMS = 3,
    MATCH_START = 4,
    SHOT = 5,
    COLLISION = 6,
    CUE = 7,
    LAST_BALL_POSITION = 8,
    TURN_RESULT = 9,
    TURN_NEXT = 10,
    MATCH_GIVEUP = 11,
    MATCH_RESULT = 12,
    MATCH_FAILED = 13,
    MYINFO = 14,
    RANKING = 15,
    ITEM_LIST = 16,
    INVENTORY = 17,
    EQUIP = 18,
    BUY = 19,
    EVENT_VIDEO_AD = 20,
    EVENT_VIDEO_AD_REWARD = 21,
    CHARGE_RESULT = 23,
    CHARGE_CHIP = 24,
    CHALK_CHIP = 25,
    GET_FREECHALK = 26,
    MATCH_CHECK_CHALK = 27,
    EVENT_GIFT = 28,
    EVENT_GIFT_REWARD = 29,
    HEARTBEAT = 30,
    CCU = 31,
    SINGLE_GAME = 32,
    GET_GAME_TYPES = 33,
    SERVER_MAINTENANCE = 34,
    CHAT = 35,
    GET_USERINFO = 36,
    USER_PICTURE = 37,
    REMATCH = 38,
    TIMEOUT = 39,
    BALLMOVE = 40,
    BALL_SYNC_MESSAGE = 41,
    ACCOUNT_MIGRATION = 42,
    ACCOUNT_MIGRATION_CHECK = 43,
    DELETE_ACCOUNT = 44,
    BALL4_THROW = 45,
    ALL_ITEMS = 46,
    USER_CONNECTION_STATE = 47,
    EMPTY = 255,
};

// The code as it travels on the wire (a byte). NONE has no byte form and gives EMPTY.
constexpr std::uint8_t ToByte(MyEventCode code) {
    return code == MyEventCode::NONE ? 255 : static_cast<std::uint8_t>(code);
}

// The enumerator's name ("HEARTBEAT"), or an empty view for a byte that names no code.
std::string_view MyEventCodeName(int code);

enum class MyErrorCode : int {
    NONE = 0,
    VERSION_CODE_FAILED = 1,
    MAINTENANCE = 2,
};
