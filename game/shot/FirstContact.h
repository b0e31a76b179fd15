#pragma once
// The first contact of a stroke as the aiming guide predicts it: the ball's number (0 for a
// cushion or nothing), the contact's normal and point (zero when nothing lies ahead). The stroke
// records it and the contact solver uses it at the shot's first contact.

#include "engine/math/Vector3.h"

#include <cstdint>

struct FirstContact {
    std::uint8_t ballNumber = 0;
    eng::Vector3 normal;
    eng::Vector3 point;
};
