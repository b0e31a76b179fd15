/*
 * Loads the build's hosts and version numbers from a JSON resource once, then hands out that same
 * record by reference. S calls Load, Load calls FromJSON, and both FromJSON and SetVersions finish
 * by deriving the version texts, so texts and numbers agree after either.
 */
#include "game/online/US_Settings.h"

#include "engine/core/Log.h"
#include "engine/storage/Assets.h"
#include "game/online/records/RecordJson.h"

namespace {

constexpr const char* kResource = "settings/MySettings.json";

} // namespace

std::optional<US_Settings> US_Settings::FromJSON(std::string_view text) {
    US_Settings settings;
    const bool isObject = ReadObject(text, "MySettings", [&settings](RecordReader& read) {
        read("m_RealServerURL", settings.m_RealServerURL);
        read("m_TestServerURL", settings.m_TestServerURL);
        read("m_MajorVersion", settings.m_MajorVersion);
        read("m_MatchVersion", settings.m_MatchVersion);
        read("m_BundleVersion", settings.m_BundleVersion);
        read("m_VersionCode", settings.m_VersionCode);
    });
    if (!isObject) return std::nullopt;
    settings.UpdateVersionTexts();
    return settings;
}

void US_Settings::SetVersions(int major, int match, int bundle, int code) {
    m_MajorVersion = major;
    m_MatchVersion = match;
    m_BundleVersion = bundle;
    m_VersionCode = code;
    UpdateVersionTexts();
}

void US_Settings::UpdateVersionTexts() {
    const std::string major = std::to_string(m_MajorVersion), match = std::to_string(m_MatchVersion),
                      bundle = std::to_string(m_BundleVersion), code = std::to_string(m_VersionCode);
    m_Version = major + "." + match + "." + bundle + "." + code;
    m_Version_iOS = major + "." + match + "." + bundle + code;
}

US_Settings US_Settings::Load() {
    std::optional<std::string> text = eng::Assets::ReadText(kResource);
    // Missing text and text that is no JSON object both end as none, so one fallback covers them.
    std::optional<US_Settings> settings = text ? FromJSON(*text) : std::nullopt;
    if (!settings) {
        eng::Log::Warning(std::string("MySettings: no build settings in ") + kResource +
                          "; running with none");
        return US_Settings{};
    }
    return *settings;
}

US_Settings& US_Settings::S() {
    static US_Settings settings = Load();
    return settings;
}
