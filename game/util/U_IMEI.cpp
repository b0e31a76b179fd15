#include "game/util/U_IMEI.h"

#include "engine/core/Screen.h"
#include "engine/storage/Settings.h"

#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <fstream>
#include <string>

namespace {

// Keys the hash: the same machine id gives another program another id.
constexpr std::string_view kAppKey = "billiards guest device id v1";
constexpr std::string_view kStoredKey = "DEVICE_ID";

std::string Hex(const unsigned char* bytes, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

std::string ReadMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string line;
        if (in && std::getline(in, line)) {
            std::string id = U_IMEI::FromMachineId(line);
            if (!id.empty()) return id;
        }
    }
    return {};
}

bool IsStoredId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The random id kept in the player's settings, made on first use.
std::string StoredId() {
    eng::Settings& settings = eng::Settings::User();
    std::string id = settings.GetString(kStoredKey);
    if (IsStoredId(id)) return id;
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
    id = Hex(bytes.data(), bytes.size());
    settings.SetString(kStoredKey, id);
    settings.Save();
    return id;
}

} // namespace

std::string U_IMEI::FromMachineId(std::string_view machineId) {
    const auto first = machineId.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    machineId = machineId.substr(first, machineId.find_last_not_of(" \t\r\n") - first + 1);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), kAppKey.data(), static_cast<int>(kAppKey.size()),
              reinterpret_cast<const unsigned char*>(machineId.data()), machineId.size(), mac, &len))
        return {};
    return Hex(mac, 16);
}

std::string U_IMEI::GetDeviceUniqueIdentifier(bool /*bMD5*/) {
    if (eng::AppSettings::platform() == eng::RuntimePlatform::LinuxPlayer)
        if (std::string id = ReadMachineId(); !id.empty()) return id;
    return StoredId();
}
