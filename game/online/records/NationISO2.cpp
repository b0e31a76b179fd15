/*
 * Lower-cases ASCII letters without consulting the locale; other bytes pass through unchanged.
 */
#include "game/online/records/NationISO2.h"

std::string NationFlagName(std::string_view iso2) {
    if (iso2.empty()) return "_United Nations";
    std::string lower(iso2);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}
