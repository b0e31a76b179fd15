#pragma once
// The result of a turn, as the striking device judges it and reports it to the server:
// eight-ball fouls -99 to -94, four-ball fouls -4 and -3, the three-cushion foul -2, the shot
// clock's time-out -1, nothing 0, and the points 1 to 6. BEGIN and END only bound the range.

enum class CUSHION : int {
    BEGIN = -100,
    BALL8_FOUL_HIT_8 = -99,          // first touched the 8 before the group was cleared
    BALL8_FOUL_HIT_OTHER = -98,      // first touched a ball of the opponent's group
    BALL8_FOUL_NOTHIT_CUSHION = -97, // no ball reached a cushion after the contact, nothing potted
    BALL8_FOUL_NOTHIT = -96,         // the cue ball touched no ball
    BALL8_OPEN_IN_8 = -95,           // the 8 went down on an open table
    BALL8_IN_WHITE = -94,            // the cue ball went down
    BALL4_FOUL_HIT_OTHER = -4,       // the cue ball touched the opponent's cue ball
    BALL4_FOUL = -3,                 // the cue ball touched no red
    FOUL = -2,                       // three-cushion: the cue ball touched no ball
    TIMEOUT = -1,
    NONE = 0,
    CUSHION = 1,     // point, the first object ball (first red) before any cushion
    BANKSHOT = 2,    // point with one or two cushions first
    BANKSHOT3 = 3,   // point with three or more cushions first
    DIRECT = 4,      // four-ball point, no cushion before the second red
    ONE_CUSHION = 5, // four-ball point, one cushion before the second red
    TWO_CUSHION = 6, // four-ball point, two cushions before the second red
    END = 7,
};

// The code's name as the log shows it ("BANKSHOT3"); empty for a value outside the table.
constexpr const char* CushionName(CUSHION c) {
    switch (c) {
    case CUSHION::BEGIN:
        return "BEGIN";
    case CUSHION::BALL8_FOUL_HIT_8:
        return "BALL8_FOUL_HIT_8";
    case CUSHION::BALL8_FOUL_HIT_OTHER:
        return "BALL8_FOUL_HIT_OTHER";
    case CUSHION::BALL8_FOUL_NOTHIT_CUSHION:
        return "BALL8_FOUL_NOTHIT_CUSHION";
    case CUSHION::BALL8_FOUL_NOTHIT:
        return "BALL8_FOUL_NOTHIT";
    case CUSHION::BALL8_OPEN_IN_8:
        return "BALL8_OPEN_IN_8";
    case CUSHION::BALL8_IN_WHITE:
        return "BALL8_IN_WHITE";
    case CUSHION::BALL4_FOUL_HIT_OTHER:
        return "BALL4_FOUL_HIT_OTHER";
    case CUSHION::BALL4_FOUL:
        return "BALL4_FOUL";
    case CUSHION::FOUL:
        return "FOUL";
    case CUSHION::TIMEOUT:
        return "TIMEOUT";
    case CUSHION::NONE:
        return "NONE";
    case CUSHION::CUSHION:
        return "CUSHION";
    case CUSHION::BANKSHOT:
        return "BANKSHOT";
    case CUSHION::BANKSHOT3:
        return "BANKSHOT3";
    case CUSHION::DIRECT:
        return "DIRECT";
    case CUSHION::ONE_CUSHION:
        return "ONE_CUSHION";
    case CUSHION::TWO_CUSHION:
        return "TWO_CUSHION";
    case CUSHION::END:
        return "END";
    }
    return "";
}
