#pragma once
// The UI's localization data: texts by key in every known language, and the current
// language. Every label, popup and toast shows a key looked up here. A lookup of a string
// that is not a key gives the string itself (callers pass already composed text through the
// same path) and is warned about once per string.
//
// The data belongs to the current World (each test's world starts empty). Documents are
// parsed by LocalizationTable; a document with a fault is reported with its name and line
// and changes nothing.

#include "engine/ui/TextFormat.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Localization {
public:
    // Replaces all data with the document (the current language is kept when the new data
    // knows it, else the first language becomes current). False on a fault.
    static bool Load(std::string_view documentName, std::string_view text);
    // Adds the document's keys and languages; a key already known takes the new texts for
    // the document's languages. False on a fault.
    static bool Merge(std::string_view documentName, std::string_view text);
    static void Clear();

    static const std::vector<std::string>& knownLanguages();
    // The current language's name ("" with no data).
    static std::string language();
    static int languageIndex();
    // Makes the named language current (exact name); false when unknown.
    static bool SetLanguage(std::string_view name);
    static bool SetLanguageIndex(int index);

    // Whether the key has a text (in the current or the first language).
    static bool Exists(std::string_view key);
    // The key's text in the current language; a language without a text for it falls back to
    // the first language; an unknown key gives the key itself.
    static std::string Get(std::string_view key);
    // Get(key) used as a format ({0}, {1:N0}, ...).
    static std::string Format(std::string_view key, std::initializer_list<FormatArg> args);

    // Changes whenever the data or the current language change (labels refresh on it).
    static uint32_t version();
};

} // namespace eng
