// Stored settings: values survive a save and a reload, the file is replaced atomically, and
// damaged files are reported and set aside instead of crashing or being trusted.

#include "engine/storage/Settings.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using eng::LogCapture;
using eng::LogLevel;
using eng::Settings;

// Binary mode keeps the bytes as they are on disk, which the comparison with the .corrupt copy
// needs. A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The parent folder must already exist, since an ofstream does not
// create folders.
void WriteFile(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Returns a set because directory iteration has no fixed order. Folders are listed along with
// files.
std::set<std::string> FilesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// A fresh config folder per test (not created yet: saving must create it).
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string, and the same string then holds the real path.
        std::string tmpl = (fs::temp_directory_path() / "billiards-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_Root = tmpl;
        m_Dir = m_Root / "config" / "billiards";
        ::setenv("BILLIARDS_CONFIG_DIR", m_Dir.c_str(), 1);
    }
    // The variable belongs to the whole process, so it is removed here to keep it from reaching
    // later tests.
    void TearDown() override {
        ::unsetenv("BILLIARDS_CONFIG_DIR");
        fs::remove_all(m_Root);
    }
    // The same path that DefaultPath gives while the variable from SetUp is set.
    fs::path File() const { return m_Dir / "settings.txt"; }

    // The unique temporary folder that exists from SetUp on; everything a test writes lies below
    // it and goes with it in TearDown.
    fs::path m_Root;
    // Two levels below the root, neither of them created, so a first save has to make both.
    fs::path m_Dir;
};

TEST_F(SettingsTest, EveryTypeAndAwkwardStringsSurviveSaveAndReload) {
    // The s suffix on the string with the nul carries its full length; without it the conversion
    // to std::string would stop at the nul. The empty string is here both as a value and, below,
    // as a key.
    const std::string weird[] = {
        "",
        "plain",
        "line one\nline two\r\n",
        "quote \" backslash \\ equals = hash # \\n literal",
        "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", // Korean, Japanese
        "nul \0 inside, tab \t, bell \a, del \x7F"s,
        "\xFF\xFE not UTF-8 either"};
    // Values that decimal text or a plain comparison could lose: 1e-45 is the smallest subnormal,
    // -0 compares equal to 0, and NaN is not equal even to itself.
    const float floats[] = {0.1f,
                            -0.0f,
                            1e-45f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    {
        // The inner scope ends this store before the file is read, so the values below can come
        // only from disk.
        Settings s(File().string());
        s.SetInt("LOGIN", 1);
        s.SetInt("min", INT_MIN);
        s.SetInt("max", INT_MAX);
        for (int i = 0; i < 6; ++i)
            s.SetFloat("f" + std::to_string(i), floats[i]);
        for (int i = 0; i < 7; ++i) {
            s.SetString("s" + std::to_string(i), weird[i]);
            s.SetString(weird[i], "key " + std::to_string(i)); // the same strings as keys
        }
        ASSERT_TRUE(s.Save());
    }
    // The capture starts before the store is constructed because loading happens in the
    // constructor, and a warning from there would otherwise be missed.
    LogCapture log;
    Settings loaded(File().string());
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(loaded.GetInt("LOGIN"), 1);
    EXPECT_EQ(loaded.GetInt("min"), INT_MIN);
    EXPECT_EQ(loaded.GetInt("max"), INT_MAX);
    for (int i = 0; i < 6; ++i) // bit for bit, NaN and -0 included
        EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.GetFloat("f" + std::to_string(i))),
                  std::bit_cast<std::uint32_t>(floats[i]))
            << i;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(loaded.GetString("s" + std::to_string(i)), weird[i]) << i;
        EXPECT_EQ(loaded.GetString(weird[i]), "key " + std::to_string(i)) << i;
    }
    // Raw line breaks never reach the file, so one line is one entry: header, 20 entries, end.
    const std::string text = ReadFile(File());
    // The sum is 25 lines: the header, 3 ints, 6 floats, 14 strings (7 under s0 to s6 and 7 under
    // the awkward keys) and the end line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 3 + 6 + 14 + 1);
}

TEST_F(SettingsTest, DefaultsTypesHasDeleteAndDeleteAll) {
    Settings s(File().string());
    EXPECT_FALSE(s.Has("LANG"));
    // Reading an absent key gives the caller's default.
    EXPECT_EQ(s.GetString("LANG", "en"), "en");
    EXPECT_EQ(s.GetInt("GUEST_WARNING", 7), 7);
    s.SetString("LANG", "ko");
    EXPECT_EQ(s.GetInt("LANG", -1), -1); // a string is not an int
    EXPECT_EQ(s.GetFloat("LANG", 2.5f), 2.5f);
    s.SetInt("LANG", 3); // another type replaces the value
    EXPECT_EQ(s.GetInt("LANG"), 3);
    EXPECT_EQ(s.GetString("LANG", "none"), "none");
    s.SetFloat("VOLUME", 0.75f);
    s.SetInt("GUEST_WARNING", 1);
    s.Delete("LANG");
    // Deleting a key that was never set does nothing and is no error.
    s.Delete("never set");
    EXPECT_FALSE(s.Has("LANG"));
    EXPECT_TRUE(s.Has("VOLUME"));
    ASSERT_TRUE(s.Save());
    // A temporary store reads the file afresh, so this checks what was written and not what s
    // holds in memory.
    EXPECT_FALSE(Settings(File().string()).Has("LANG")); // a deletion is saved too
    EXPECT_TRUE(Settings(File().string()).Has("GUEST_WARNING"));

    s.DeleteAll();
    EXPECT_FALSE(s.Has("VOLUME"));
    // An empty store still has to write its file, or the old entries would come back on the next
    // load.
    ASSERT_TRUE(s.Save());
    Settings empty(File().string());
    EXPECT_FALSE(empty.Has("VOLUME"));
    EXPECT_FALSE(empty.Has("GUEST_WARNING"));
}

TEST_F(SettingsTest, SaveCreatesTheFolderAndLeavesOnlyTheFile) {
    EXPECT_EQ(Settings::DefaultPath(), File().string());
    EXPECT_EQ(Settings::User().Path(), File().string());
    // Without this check the saves below would not prove that Save makes the folder.
    ASSERT_FALSE(fs::exists(m_Dir));
    Settings s(File().string()); // a missing file is an empty store, quietly
    s.SetInt("LOGIN", 2);
    ASSERT_TRUE(s.Save());
    s.SetInt("LOGIN", 3);
    ASSERT_TRUE(s.Save()); // replacing an existing file
    // The exact set shows that neither the first save nor the replacing one left a second file
    // behind.
    EXPECT_EQ(FilesIn(m_Dir), std::set<std::string>{"settings.txt"});
    EXPECT_EQ(Settings(File().string()).GetInt("LOGIN"), 3);
}

// The secrets (account tokens) have a file of their own, and no saved file is readable by
// anyone but its owner, whatever the umask.
TEST_F(SettingsTest, SecretsHaveTheirOwnFileAndEveryFileIsOwnerOnly) {
    EXPECT_EQ(Settings::SecretsPath(), (m_Dir / "credentials.txt").string());
    const mode_t umaskBefore = ::umask(0);
    Settings settings(File().string());
    settings.SetInt("LOGIN", 1);
    Settings secrets(Settings::SecretsPath());
    secrets.SetString("ACCOUNT_TOKEN.g", "s3cret");
    const bool saved = settings.Save() && secrets.Save() && secrets.Save();
    ::umask(umaskBefore);
    ASSERT_TRUE(saved);
    for (const fs::path& file : {File(), m_Dir / "credentials.txt"}) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(ReadFile(File()).find("s3cret"), std::string::npos);
    EXPECT_EQ(Settings(Settings::SecretsPath()).GetString("ACCOUNT_TOKEN.g"), "s3cret");
}

TEST_F(SettingsTest, FailedSaveWarnsKeepsTheValuesAndLeavesNoTemporaryFile) {
    // The target is a folder with something in it: the rename has to fail.
    fs::create_directories(File() / "occupied");
    // One capture covers the whole test, so each message is counted by its own text and not by the
    // total number of entries.
    LogCapture log;
    Settings s(File().string());
    EXPECT_EQ(log.Count("is not a regular file", LogLevel::Warning), 1);
    s.SetString("LANG", "ja");
    // A file cannot be renamed over a folder, so the save fails at its last step, after the new
    // text has been prepared. The values in memory must outlive that failure so that a later save
    // can still write them.
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(log.Count("not saved: cannot replace " + File().string(), LogLevel::Warning), 1);
    EXPECT_EQ(s.GetString("LANG"), "ja");
    EXPECT_EQ(FilesIn(m_Dir), std::set<std::string>{"settings.txt"}); // just the folder
    EXPECT_TRUE(fs::is_directory(File() / "occupied"));

    // The config folder cannot be made: a file stands where a parent folder should be.
    WriteFile(m_Root / "file", "x");
    // Here the failure comes earlier than above: m_Root/file is a regular file, so no folder can
    // be made beneath it and there is nothing to rename.
    Settings blocked((m_Root / "file" / "billiards" / "settings.txt").string());
    EXPECT_FALSE(blocked.Save());
    EXPECT_EQ(log.Count("cannot create the folder", LogLevel::Warning), 1);
}

TEST_F(SettingsTest, DamagedFileIsReportedOnceKeptAsideAndReplacedByTheNextSave) {
    const std::string header = "billiards-settings 1\n";
    // Several texts hold a well-formed LOGIN line before the damage, such as the one cut short and
    // the one with the duplicate key. They show that one bad line discards the good ones too.
    const struct {
        const char* what;
        std::string text;
    } damaged[] = {
        {"garbage", "\x89PNG\r\n\x1A\n binary"},
        {"empty", ""},
        {"other format", "{\"LOGIN\": 1}\n"},
        {"cut short", header + "i \"LOGIN\" 1\n"},
        {"no final line break", header + "i \"LOGIN\" 1\nend"},
        {"unterminated string", header + "s \"LANG\" \"ko\nend\n"},
        {"unknown escape", header + "s \"LANG\" \"k\\q\"\nend\n"},
        {"bad int", header + "i \"LOGIN\" 1x\nend\n"},
        {"int overflow", header + "i \"LOGIN\" 99999999999\nend\n"},
        {"bad float", header + "f \"VOLUME\" 0.75\nend\n"},
        {"unknown type", header + "b \"LOGIN\" true\nend\n"},
        {"duplicate key", header + "i \"LOGIN\" 1\ni \"LOGIN\" 2\nend\n"},
        {"text after end", header + "end\ni \"LOGIN\" 1\n"},
        {"half a hex escape", header + "s \"A\" \"\\x4\"\nend\n"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        // Made anew for each case because the end of the loop removes the folder, so a .corrupt
        // file from one case cannot satisfy the check in the next.
        fs::create_directories(m_Dir);
        WriteFile(File(), d.text);
        LogCapture log;
        Settings s(File().string());
        // Together with the count below, this means the warning about the damage is the only
        // message.
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Count(File().string() + " is damaged", LogLevel::Warning), 1);
        EXPECT_FALSE(s.Has("LOGIN"));
        // The copy is compared byte for byte, so the damaged text can still be examined or rescued
        // after the next save replaces the file.
        EXPECT_EQ(ReadFile(File().string() + ".corrupt"), d.text);

        s.SetInt("LOGIN", 5);
        ASSERT_TRUE(s.Save());
        // Drops the warning from the first load, so the check after the reload sees only what the
        // newly saved file causes.
        log.Clear();
        EXPECT_EQ(Settings(File().string()).GetInt("LOGIN"), 5);
        EXPECT_TRUE(log.Entries().empty());
        fs::remove_all(m_Dir);
    }
}

TEST_F(SettingsTest, ConfigFolderFollowsTheEnvironment) {
    const char* saved[] = {std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")};
    // The values are copied at once because setenv and unsetenv may invalidate the pointers from
    // getenv. After the loop the old pointers are only tested for null, not read.
    const std::string savedXdg = saved[0] ? saved[0] : "", savedHome = saved[1] ? saved[1] : "";
    const struct {
        // Null stands for an unset variable and "" for one that is set but empty. The columns are
        // in order of precedence, with the program's own variable first.
        const char *own, *xdg, *home, *expected;
    } cases[] = {
        {"/tmp/own", "/xdg", "/home/p", "/tmp/own"},
        {nullptr, "/xdg", "/home/p", "/xdg/billiards"},
        {"", "/xdg", "/home/p", "/xdg/billiards"},                     // empty counts as unset
        {nullptr, "relative", "/home/p", "/home/p/.config/billiards"}, // a relative XDG folder is ignored
        {nullptr, nullptr, "/home/p", "/home/p/.config/billiards"},
    };
    for (const auto& c : cases) {
        // The 1 makes setenv overwrite, which is needed because the variables still hold the
        // values of the case before.
        auto set = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
        set("BILLIARDS_CONFIG_DIR", c.own);
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(Settings::ConfigDir(), c.expected);
        EXPECT_EQ(Settings::DefaultPath(), std::string(c.expected) + "/settings.txt");
    }
    // A variable that was missing at the start is removed again and not left empty. The program's
    // own variable needs no restoring here, as TearDown unsets it.
    saved[0] ? (void)::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1) : (void)::unsetenv("XDG_CONFIG_HOME");
    saved[1] ? (void)::setenv("HOME", savedHome.c_str(), 1) : (void)::unsetenv("HOME");
}

} // namespace
