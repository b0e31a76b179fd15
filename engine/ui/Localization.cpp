#include "engine/ui/Localization.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/LocalizationTable.h"

#include <map>
#include <set>

namespace eng {

namespace {

struct State {
    uint64_t world = UINT64_MAX;
    std::vector<std::string> languages;
    std::map<std::string, std::vector<std::string>, std::less<>> texts; // per key, one per language
    int current = 0;
    uint32_t version = 1;
    std::set<std::string, std::less<>> warned;
};

// The tables of the current world; the current world is the thread's, and so are they.
State& St() {
    static thread_local State s;
    World* w = World::CurrentOrNull();
    uint64_t id = w ? w->id() : 0;
    if (s.world != id) {
        uint32_t v = s.version + 1;
        s = State{};
        s.world = id;
        s.version = v;
    }
    return s;
}

bool Apply(std::string_view name, std::string_view text, bool replace) {
    std::string error;
    auto table = LocalizationTable::Parse(name, text, error);
    if (!table) {
        Log::Error("localization: " + error);
        return false;
    }
    State& s = St();
    // Copied by name before the lists are cleared, since the language may have another index
    // afterwards.
    std::string previous = s.languages.empty() ? std::string() : s.languages[static_cast<size_t>(s.current)];
    if (replace) {
        s.languages.clear();
        s.texts.clear();
    }
    // Column of each of the document's languages in the merged data.
    std::vector<size_t> column;
    // If the data has English and Korean and the document lists Korean and Japanese, Japanese is
    // appended and column becomes {1, 2}.
    for (const auto& lang : table->languages) {
        size_t i = 0;
        while (i < s.languages.size() && s.languages[i] != lang)
            ++i;
        if (i == s.languages.size()) s.languages.push_back(lang);
        column.push_back(i);
    }
    // Keys the document doesn't mention get empty texts for the added languages, which Find treats
    // as missing.
    for (auto& [key, texts] : s.texts)
        texts.resize(s.languages.size());
    for (auto& row : table->rows) {
        auto& texts = s.texts[row.key];
        texts.resize(s.languages.size());
        for (size_t i = 0; i < row.texts.size(); ++i)
            texts[column[i]] = std::move(row.texts[i]);
    }
    s.current = 0;
    for (size_t i = 0; i < s.languages.size(); ++i)
        if (s.languages[i] == previous) s.current = static_cast<int>(i);
    // With new data, a key that is still missing is warned about again.
    s.warned.clear();
    ++s.version;
    return true;
}

const std::string* Find(const State& s, std::string_view key) {
    auto it = s.texts.find(key);
    if (it == s.texts.end()) return nullptr;
    const auto& texts = it->second;
    size_t cur = static_cast<size_t>(s.current);
    if (cur < texts.size() && !texts[cur].empty()) return &texts[cur];
    if (!texts.empty() && !texts[0].empty()) return &texts[0];
    return nullptr;
}

} // namespace

bool Localization::Load(std::string_view documentName, std::string_view text) {
    return Apply(documentName, text, true);
}
bool Localization::Merge(std::string_view documentName, std::string_view text) {
    return Apply(documentName, text, false);
}

void Localization::Clear() {
    State& s = St();
    s.languages.clear();
    s.texts.clear();
    s.current = 0;
    s.warned.clear();
    ++s.version;
}

// The reference points into the shared state, so a later Load, Merge, Clear or world change alters
// what it shows.
const std::vector<std::string>& Localization::knownLanguages() {
    return St().languages;
}

std::string Localization::language() {
    State& s = St();
    return s.languages.empty() ? std::string() : s.languages[static_cast<size_t>(s.current)];
}

int Localization::languageIndex() {
    return St().current;
}

bool Localization::SetLanguage(std::string_view name) {
    State& s = St();
    for (size_t i = 0; i < s.languages.size(); ++i)
        if (s.languages[i] == name) return SetLanguageIndex(static_cast<int>(i));
    return false;
}

bool Localization::SetLanguageIndex(int index) {
    State& s = St();
    if (index < 0 || static_cast<size_t>(index) >= s.languages.size()) return false;
    // Choosing the current language again leaves the version alone, so labels don't fetch their
    // texts for nothing.
    if (s.current != index) {
        s.current = index;
        ++s.version;
    }
    return true;
}

bool Localization::Exists(std::string_view key) {
    return Find(St(), key) != nullptr;
}

std::string Localization::Get(std::string_view key) {
    State& s = St();
    if (const std::string* text = Find(s, key)) return *text;
    if (!key.empty() && s.warned.insert(std::string(key)).second)
        Log::Warning("localization: no text for \"" + std::string(key) + "\"");
    return std::string(key);
}

std::string Localization::Format(std::string_view key, std::initializer_list<FormatArg> args) {
    return eng::Format(Get(key), args);
}

uint32_t Localization::version() {
    return St().version;
}

} // namespace eng
