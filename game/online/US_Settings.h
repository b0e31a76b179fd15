#pragma once
// The build settings: the multiplayer hosts and the version numbers this build reports. They
// ship with the build as the resource "MySettings" (assets/settings/MySettings.json); a build
// without it runs with an empty record (numbers 0, no addresses).

#include <optional>
#include <string>
#include <string_view>

struct US_Settings {
    std::string m_RealServerURL{}; // host[:port] of the live multiplayer server
    std::string m_TestServerURL{}; // host[:port] of the test multiplayer server
    int m_MajorVersion = 0;
    int m_MatchVersion = 0;      // part of every matchmaking key: builds of another match version never meet
    int m_BundleVersion = 0;     // compared with the remote settings' newest bundle version
    int m_VersionCode = 0;       // sent at sign-in; compared with the server information
    std::string m_Version{};     // "major.match.bundle.code", sent at sign-in as the client version
    std::string m_Version_iOS{}; // "major.match.bundlecode" (no point between the last two)

    // The one record of this build, loaded on first use.
    static US_Settings& S();
    // Reads the resource: an empty record (and a warning) when it is missing or not a settings
    // object.
    static US_Settings Load();

    // The record from the resource's text: the addresses and the four numbers (the version texts
    // are always derived, never read). None, with a warning, when the text is not a JSON object.
    static std::optional<US_Settings> FromJSON(std::string_view text);

    // Sets the four numbers and derives both version texts from them.
    void SetVersions(int major, int match, int bundle, int code);
    // Derives m_Version and m_Version_iOS from the four numbers.
    void UpdateVersionTexts();

    // The multiplayer host: the test server's when it is selected.
    const std::string& ServerHost(bool testServer) const {
        return testServer ? m_TestServerURL : m_RealServerURL;
    }
};
