#include "server/store/AccountStore.h"
#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace srv {

std::int64_t SqlRow::Int(std::size_t i) const {
    const std::string& t = Columns.at(i);
    return t.empty() ? 0 : std::strtoll(t.c_str(), nullptr, 10);
}

// Gives text such as "2024-01-31 09:05:00", whose fixed-width fields make string order equal time
// order.
std::string UtcNowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::unique_ptr<AccountStore> OpenAccountStore(std::string_view setting, std::string_view dataDir) {
    // substr clamps to the setting's length, so a setting shorter than the prefix just compares
    // unequal.
    auto starts = [&](std::string_view p) { return setting.substr(0, p.size()) == p; };
    if (starts("postgresql://") || starts("postgres://"))
        return std::make_unique<PostgresStore>(std::string(setting));
    std::string path;
    if (setting.empty()) {
        path = (std::filesystem::path(dataDir) / "billiards.sqlite3").string();
    } else if (starts("sqlite:")) {
        // Skips the 7 characters of "sqlite:", so "sqlite:data/a.db" gives "data/a.db".
        path = std::string(setting.substr(7));
    } else {
        // Only the kind is repeated: a mistyped URL may still carry a password.
        throw StoreError("unknown database setting \"" + std::string(setting.substr(0, setting.find(':'))) +
                         ":...\" (use sqlite:PATH or postgresql://...)");
    }
    if (path.empty()) throw StoreError("sqlite: no file given");
    // A bare file name has an empty parent and needs no folder.
    auto parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::create_directories(parent, ec) && ec)
        throw StoreError("cannot create the folder " + parent.string() + " of database " + path + ": " +
                         ec.message());
    return std::make_unique<SqliteStore>(path);
}

} // namespace srv
