#pragma once
// Stored key-value settings, the phone-style preference store: typed values by key ("LOGIN",
// "LANG", "GUEST_WARNING", ...), kept in memory and written to one file by Save().
//
// The file is settings.txt in the user's config folder (ConfigDir()), in the text format of
// SettingsFormat.h. Saving replaces it atomically. A missing file is an empty store; a
// damaged one is reported once as a warning, kept aside as settings.txt.corrupt for a
// look later, and replaced by the next Save(); the game starts with empty settings then.
// Main thread only.

#include "engine/storage/SettingsFormat.h"

#include <string>
#include <string_view>

namespace eng {

class Settings {
public:
    // The user's settings, loaded from DefaultPath() on first use.
    static Settings& User();
    // The player's secrets (the account tokens), kept apart from the settings in SecretsPath():
    // the same format and atomic saves, and like every file AtomicFile writes readable by its
    // owner only (0600). Nothing here logs a value; keep it so in the callers.
    static Settings& UserSecrets();

    // $BILLIARDS_CONFIG_DIR if set (tests), else $XDG_CONFIG_HOME/billiards, else
    // ~/.config/billiards.
    static std::string ConfigDir();
    static std::string DefaultPath(); // ConfigDir() + "/settings.txt"
    static std::string SecretsPath(); // ConfigDir() + "/credentials.txt"

    // A store backed by `path`, loaded now.
    explicit Settings(std::string path);

    // Each Get returns the default when the key is absent or holds a value of another type.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each Set replaces whatever the key held, of any type.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool Has(std::string_view key) const;
    void Delete(std::string_view key);
    void DeleteAll();

    // Writes every value to the file. On failure: a warning, false, and the values stay in
    // memory for the next try.
    bool Save();
    // Replaces the values in memory with the file's.
    void Load();

    const std::string& Path() const { return m_Path; }

private:
    void Set(std::string_view key, SettingValue value);

    std::string m_Path;
    SettingEntries m_Entries;
};

} // namespace eng
