#include "engine/storage/Settings.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace eng {
namespace {

// A settings file is a few hundred bytes; anything this large is not one of ours.
constexpr std::size_t kMaxFileBytes = 16u << 20;

// Turns an unset variable into an empty string, so callers treat unset and empty alike and go on
// to their next choice.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

// Gives null both for an absent key and for a value of another type; nothing is converted, so an
// int 1 read as a float yields the caller's default. The pointer leads into the map and ends with
// its entry.
template <class T> const T* Find(const SettingEntries& entries, std::string_view key) {
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : std::get_if<T>(&it->second);
}

} // namespace

// The path is worked out once, on the first call; later changes to the environment do not move the
// store.
Settings& Settings::User() {
    static Settings settings(DefaultPath());
    return settings;
}

Settings& Settings::UserSecrets() {
    static Settings secrets(SecretsPath());
    return secrets;
}

std::string Settings::ConfigDir() {
    // Used exactly as given, without the "/billiards" the XDG choice adds.
    if (std::string dir = Env("BILLIARDS_CONFIG_DIR"); !dir.empty()) return dir;
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (std::string xdg = Env("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/')
        return xdg + "/billiards";
    if (std::string home = Env("HOME"); !home.empty()) return home + "/.config/billiards";
    return ".config/billiards"; // no home folder at all: next to the working directory
}

std::string Settings::DefaultPath() {
    return ConfigDir() + "/settings.txt";
}

std::string Settings::SecretsPath() {
    return ConfigDir() + "/credentials.txt";
}

Settings::Settings(std::string path) : m_Path(std::move(path)) {
    Load();
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
    const int* v = Find<int>(m_Entries, key);
    return v != nullptr ? *v : defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
    const float* v = Find<float>(m_Entries, key);
    return v != nullptr ? *v : defaultValue;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* v = Find<std::string>(m_Entries, key);
    return v != nullptr ? *v : std::string(defaultValue);
}

void Settings::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void Settings::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void Settings::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

// Assigning the variant also switches its type, so a key never holds two values. A key string is
// built only for a new entry.
void Settings::Set(std::string_view key, SettingValue value) {
    const auto it = m_Entries.find(key);
    if (it != m_Entries.end())
        it->second = std::move(value);
    else
        m_Entries.emplace(std::string(key), std::move(value));
}

bool Settings::Has(std::string_view key) const {
    return m_Entries.find(key) != m_Entries.end();
}

void Settings::Delete(std::string_view key) {
    const auto it = m_Entries.find(key);
    if (it != m_Entries.end()) m_Entries.erase(it);
}

void Settings::DeleteAll() {
    m_Entries.clear();
}

bool Settings::Save() {
    std::string error;
    if (AtomicFile::Write(m_Path, SettingsFormat::Encode(m_Entries), error)) return true;
    Log::Warning("settings: not saved: " + error);
    return false;
}

// Clearing first means every early return below leaves an empty store, and unsaved changes are
// lost.
void Settings::Load() {
    m_Entries.clear();
    std::string text;
    std::string error;
    switch (AtomicFile::Read(m_Path, text, error, kMaxFileBytes)) {
    case AtomicFile::ReadResult::Missing:
        return; // first start: nothing stored yet
    case AtomicFile::ReadResult::Failed:
        Log::Warning("settings: starting with empty settings: " + error);
        return;
    case AtomicFile::ReadResult::Ok:
        break;
    }
    SettingsFormat::Decoded decoded = SettingsFormat::Decode(text);
    if (decoded.error.empty()) {
        m_Entries = std::move(decoded.entries);
        return;
    }
    // Keep the damaged file for a look later; the next Save() writes a good one in its place.
    const std::string aside = m_Path + ".corrupt";
    std::error_code ec;
    // A copy, not a move, so the damaged original stays in place until a Save() succeeds. An
    // earlier .corrupt file is overwritten, and a failure goes to `ec` instead of throwing.
    std::filesystem::copy_file(m_Path, aside, std::filesystem::copy_options::overwrite_existing, ec);
    Log::Warning("settings: " + m_Path + " is damaged (" + decoded.error +
                 "); starting with empty settings; " +
                 (ec ? "could not keep a copy: " + ec.message() : "a copy is kept as " + aside));
}

} // namespace eng
