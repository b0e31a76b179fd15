#pragma once
// The flag picture for a country code: records with a `NationISO2` field answer GetNationISO2()
// through this.

#include <string>
#include <string_view>

// The code in lower case ("KR" -> "kr"), or "_United Nations" when there is no code.
std::string NationFlagName(std::string_view iso2);
