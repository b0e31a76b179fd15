/*
 * Finds the assets folder and reads text files from it by relative path. ReadText and Exists both
 * check the path's form before joining it to the root, which is worked out afresh on each call.
 * Failures come back as an empty optional or false, and ReadText also logs a warning.
 */
#include "engine/storage/Assets.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Asset files are tables and texts; this only guards against reading something absurd.
constexpr std::size_t kMaxAssetBytes = 256u << 20;

std::optional<fs::path> ExecutableFolder() {
    std::error_code ec;
    // This link to the running program exists on Linux; where it cannot be read, the caller falls
    // back to the working directory.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    // The error_code overload reports failure as false instead of throwing.
    return fs::is_directory(p, ec);
}

} // namespace

std::string Assets::AssetsRoot() {
    // A non-empty override wins and is returned without checking that the folder exists.
    if (const char* env = std::getenv("BILLIARDS_ASSETS"); env != nullptr && *env != '\0') return env;
    if (const auto exeFolder = ExecutableFolder()) {
        // Installed (bin/ next to assets/) or in a build tree (build/bin/ inside the checkout).
        for (const char* up : {"../assets", "../../assets"}) {
            // Normalising is purely textual: /opt/game/bin with ../assets becomes
            // /opt/game/assets.
            const fs::path candidate = (*exeFolder / up).lexically_normal();
            if (IsFolder(candidate)) return candidate.string();
        }
    }
    return "assets";
}

bool Assets::IsSafeRelativePath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.front() == '\\') return false;
    // File calls that take C strings would stop at an embedded NUL and see a different path from
    // the one checked here.
    if (p.find('\0') != std::string_view::npos) return false;
    if (p.size() >= 2 && p[1] == ':') return false; // a drive letter
    std::size_t start = 0;
    // Walks the components, splitting at both slash kinds on every platform. Only a whole ".." is
    // refused: "a/../b" fails, "a..b" passes. The final component sets start to size + 1, which
    // ends the loop.
    while (start <= p.size()) {
        std::size_t end = p.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Assets::ReadText(std::string_view relativePath) {
    if (!IsSafeRelativePath(relativePath)) {
        Log::Warning("assets: refused \"" + std::string(relativePath) +
                     "\": asset paths are relative to the assets folder and stay inside it");
        return std::nullopt;
    }
    const std::string path = AssetsRoot() + "/" + std::string(relativePath);
    std::string text;
    std::string error;
    switch (AtomicFile::Read(path, text, error, kMaxAssetBytes)) {
    case AtomicFile::ReadResult::Ok:
        return text;
    case AtomicFile::ReadResult::Missing:
        // Missing gets its own message; a failed read keeps the text filled in by Read.
        error = path + " does not exist";
        break;
    case AtomicFile::ReadResult::Failed:
        break;
    }
    Log::Warning("assets: cannot read " + std::string(relativePath) + ": " + error);
    return std::nullopt;
}

bool Assets::Exists(std::string_view relativePath) {
    if (!IsSafeRelativePath(relativePath)) return false;
    std::error_code ec;
    // A folder or an unreadable path counts as absent, and nothing is logged.
    return fs::is_regular_file(AssetsRoot() + "/" + std::string(relativePath), ec);
}

} // namespace eng
