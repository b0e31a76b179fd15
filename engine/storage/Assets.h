#pragma once
// Read-only access to the game's data files (localization tables, table and physics values,
// sound recipes). Game code reaches asset files only through here, by a path relative to the
// assets folder, so that they can later come from the browser's storage instead.

#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct Assets {
    // The assets folder: $BILLIARDS_ASSETS if set; else the first of <exe dir>/../assets,
    // <exe dir>/../../assets and ./assets that exists ("assets" when none does).
    static std::string AssetsRoot();

    // The whole file at `relativePath` under the assets folder ("tables/carom.json"). An
    // absolute path or one with a ".." component is refused, and a file that cannot be read
    // is reported: both give a warning and nullopt.
    static std::optional<std::string> ReadText(std::string_view relativePath);

    // Whether the file exists, without a warning either way (for optional files).
    static bool Exists(std::string_view relativePath);

    // The rule ReadText applies: relative, no "..", no NUL; "/" or "\" separate components.
    static bool IsSafeRelativePath(std::string_view relativePath);
};

} // namespace eng
