// Asset files are read only from inside the assets folder.

#include "engine/storage/Assets.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using eng::Assets;
using eng::LogCapture;
using eng::LogLevel;

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* env = std::getenv("BILLIARDS_ASSETS");
        // The optional keeps an unset variable apart from one set to an empty string, so TearDown
        // can restore either state.
        m_SavedEnv = env ? std::optional<std::string>(env) : std::nullopt;
        std::string tmpl = (fs::temp_directory_path() / "billiards-assets-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets a writable string;
        // the finished name is read back from it.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_Root = tmpl;
        fs::create_directories(m_Root / "assets" / "tables");
        std::ofstream(m_Root / "assets" / "tables" / "carom.txt") << "width 28.4\n";
        // This file really exists next to the assets folder, so a path that escaped would return
        // its text instead of failing as missing.
        std::ofstream(m_Root / "secret.txt") << "outside";
        ::setenv("BILLIARDS_ASSETS", (m_Root / "assets").c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so it is put back for tests that run
        // later.
        m_SavedEnv ? (void)::setenv("BILLIARDS_ASSETS", m_SavedEnv->c_str(), 1)
                   : (void)::unsetenv("BILLIARDS_ASSETS");
        fs::remove_all(m_Root);
    }

    fs::path m_Root;
    std::optional<std::string> m_SavedEnv;
};

TEST_F(AssetsTest, ReadsFilesUnderTheConfiguredRoot) {
    EXPECT_EQ(Assets::AssetsRoot(), (m_Root / "assets").string());
    EXPECT_EQ(Assets::ReadText("tables/carom.txt"), "width 28.4\n");
    EXPECT_EQ(Assets::ReadText("./tables/carom.txt"), "width 28.4\n");
    EXPECT_TRUE(Assets::Exists("tables/carom.txt"));

    LogCapture log;
    EXPECT_FALSE(Assets::Exists("tables/pool.txt"));
    EXPECT_TRUE(log.Entries().empty()); // Exists is quiet
    EXPECT_EQ(Assets::ReadText("tables/pool.txt"), std::nullopt);
    EXPECT_EQ(Assets::ReadText("tables"), std::nullopt); // a folder is not a file
    // Exactly one warning, although Exists was asked about the same path within this capture.
    EXPECT_EQ(log.Count("tables/pool.txt", LogLevel::Warning), 1);
    EXPECT_EQ(log.Count("not a regular file", LogLevel::Warning), 1);
}

TEST_F(AssetsTest, RefusesPathsThatLeaveTheAssetsFolder) {
    // The forms cover parent steps, backslashes, absolute paths, a drive letter and an empty path.
    // The last one needs the s suffix to keep what follows the NUL; cut off there, it would name a
    // file that exists.
    const std::string escapes[] = {"../secret.txt",
                                   "tables/../../secret.txt",
                                   "tables\\..\\..\\secret.txt",
                                   "..",
                                   (m_Root / "secret.txt").string(),
                                   "\\secret.txt",
                                   "C:/secret.txt",
                                   "",
                                   "tables/carom.txt\0../x"s};
    for (const std::string& p : escapes) {
        LogCapture log;
        EXPECT_EQ(Assets::ReadText(p), std::nullopt) << p;
        EXPECT_FALSE(Assets::Exists(p)) << p;
        // Both calls refuse the path, but only ReadText logs it, hence one warning.
        EXPECT_EQ(log.Count("refused", LogLevel::Warning), 1) << p;
    }
    // Names that merely contain dots are fine.
    EXPECT_TRUE(Assets::IsSafeRelativePath("tables/..carom.txt"));
    // Only a component that is exactly two dots climbs a level; "b..." is an ordinary name.
    EXPECT_TRUE(Assets::IsSafeRelativePath("a/b.../c"));
}

} // namespace
