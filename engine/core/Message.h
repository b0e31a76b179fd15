#pragma once
// The argument of a message sent by name (GameObject::SendMessage) or of a delayed call.

#include "engine/math/Vector3.h"

#include <string>
#include <variant>

namespace eng {

using MessageArg = std::variant<std::monostate, bool, int, float, std::string, Vector3>;

} // namespace eng
