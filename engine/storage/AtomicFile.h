#pragma once
// Whole-file reads and crash-safe replacement of a file: the data goes to a temporary file in
// the same folder, is flushed to the disk, and is renamed over the old file, so a crash or a
// full disk at any point leaves either the old contents or the new ones, never a mix.

#include <string>
#include <string_view>

namespace eng {

struct AtomicFile {
    // Creates missing folders on the way. The file is readable and writable by its owner only
    // (0600): the player's files may hold secrets. On failure returns false with a reason in
    // `error`, and leaves neither a temporary file nor a changed target behind.
    static bool Write(const std::string& path, std::string_view contents, std::string& error);

    enum class ReadResult { Ok, Missing, Failed };
    // Reads at most `maxBytes`; a larger file is Failed with a reason in `error`.
    static ReadResult Read(const std::string& path, std::string& contents, std::string& error,
                           std::size_t maxBytes);
};

} // namespace eng
