/*
 * Sets up, writes and reads back the match record whose JSON text is compared between players, and
 * makes eight-ball racks. The setups for ranking, friendly and private matches begin with Reset
 * and then fill in their own values, leaving the game type as it was. FromJSON sends a text either
 * through the JSON reader and Fields or through the comma-separated SetType. ToJSON builds its
 * text by hand, so its keys and their order have to be kept in step with Fields. The rack
 * functions touch no record at all.
 */
#include "game/online/records/U_GameType.h"

#include <charconv>
#include <chrono>
#include <utility>

#include "engine/math/Random.h"

#include "game/online/records/RecordJson.h"

namespace {

// The result is a view into the same characters, so it lives no longer than the text behind `s`.
// Text of nothing but white space comes out empty.
std::string_view Trim(std::string_view s) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// A whole decimal number that fits an int (an optional sign, surrounding white space allowed);
// anything else reads as 0.
int IntOrZero(std::string_view part) {
    part = Trim(part);
    // from_chars accepts a leading minus but not a plus, so the plus is dropped first.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character that is not a digit, so the end check makes "12x" 0
    // rather than 12. "3000000000" does not fit an int and gives 0 through the error code.
    if (error != std::errc() || end != part.data() + part.size() || part.empty()) return 0;
    return value;
}

// Folds ASCII capitals in `a` only, so `b` must already be lower case: "TRUE" matches "true", but
// not the other way round.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace

// Self is const for writing and plain for reading, so one list serves both directions. The body is
// in this file, so ReadRecord<U_GameType> has to be instantiated here too, after it.
template <class Self, class V> void U_GameType::Fields(Self& r, V& v) {
    v("m_MatchVersion", r.m_MatchVersion);
    v("m_TypeDB", r.m_TypeDB);
    v("m_GameType", r.m_GameType);
    v("m_Idx", r.m_Idx);
    v("m_Price", r.m_Price);
    v("m_Chalk", r.m_Chalk);
    v("m_Chip", r.m_Chip);
    v("m_WinPoint", r.m_WinPoint);
    v("m_MaxShotTime", r.m_MaxShotTime);
    v("m_Friendly", r.m_Friendly);
    v("m_PrivatePassword", r.m_PrivatePassword);
    v("m_WinningPoints", r.m_WinningPoints);
    v("m_BundleVersion56", r.m_BundleVersion56);
}

// Takes the even numbers 0 to 12 except 6; IsBall4_BundleVersion56 takes the number one above each
// of these. 6, 7 and anything above 13 belong to neither.
bool U_GameType::Is3Cushion_BundleVersion56(int gameType) {
    switch (gameType) {
    case 0:
    case 2:
    case 4:
    case 8:
    case 10:
    case 12:
        return true;
    default:
        return false;
    }
}

bool U_GameType::IsBall4_BundleVersion56(int gameType) {
    switch (gameType) {
    case 1:
    case 3:
    case 5:
    case 9:
    case 11:
    case 13:
        return true;
    default:
        return false;
    }
}

void U_GameType::Reset() {
    m_TypeDB = 0;
    m_Chalk = 0;
    m_Chip = 0;
    m_Idx = 0;
    m_Price = 0;
    m_WinningPoints = 0;
    // These two differ from the member initialisers, which are 0: a default-constructed record has
    // no points or shot time until a setup runs.
    m_WinPoint = 5;
    m_MaxShotTime = 30;
    m_Friendly = false;
    m_PrivatePassword.clear();
}

void U_GameType::SetRanking(int MatchVersion, int TypeDB, int Idx, int Price, int Chalk, int Chip,
                            int WinPoint, int MaxShotTime) {
    // Reset has to come first: it drops a friendly flag or password left by an earlier setup, and
    // run later it would overwrite the values assigned below.
    Reset();
    m_MatchVersion = MatchVersion;
    m_TypeDB = TypeDB;
    m_Idx = Idx;
    m_Price = Price;
    m_Chalk = Chalk;
    m_Chip = Chip;
    m_WinPoint = WinPoint;
    m_MaxShotTime = MaxShotTime;
}

void U_GameType::SetFriendly(int MatchVersion, int WinPoint) {
    Reset();
    m_MatchVersion = MatchVersion;
    m_WinPoint = WinPoint;
    m_MaxShotTime = 30;
    m_Friendly = true;
}

// Password is the method's own copy, so the clear inside Reset cannot empty it, even when the
// caller passes this record's m_PrivatePassword. With an empty Password, IsPrivate stays false.
void U_GameType::SetPrivate(int MatchVersion, std::string Password, int WinPoint) {
    Reset();
    m_PrivatePassword = std::move(Password);
    m_MatchVersion = MatchVersion;
    m_WinPoint = WinPoint;
    m_MaxShotTime = 30;
}

// `number` ends with a comma and `flag` does not, which is why the password key below brings its
// own comma and the closing brace can follow the last flag directly.
std::string U_GameType::ToJSON() const {
    const auto number = [](std::string& out, const char* key, int value) {
        out += '"';
        out += key;
        out += "\":";
        out += std::to_string(value);
        out += ',';
    };
    const auto flag = [](std::string& out, const char* key, bool value) {
        out += '"';
        out += key;
        out += "\":";
        out += value ? "true" : "false";
    };
    std::string out = "{";
    number(out, "m_MatchVersion", m_MatchVersion);
    number(out, "m_TypeDB", m_TypeDB);
    number(out, "m_GameType", m_GameType);
    number(out, "m_Idx", m_Idx);
    number(out, "m_Price", m_Price);
    number(out, "m_Chalk", m_Chalk);
    number(out, "m_Chip", m_Chip);
    number(out, "m_WinPoint", m_WinPoint);
    number(out, "m_MaxShotTime", m_MaxShotTime);
    flag(out, "m_Friendly", m_Friendly);
    // The password with JSON escapes: quotes, backslashes and control characters escaped,
    // everything else (UTF-8 included) as it is.
    out += ",\"m_PrivatePassword\":";
    out += JsonStringText(m_PrivatePassword);
    out += ',';
    number(out, "m_WinningPoints", m_WinningPoints);
    flag(out, "m_BundleVersion56", m_BundleVersion56);
    out += '}';
    return out;
}

std::optional<U_GameType> U_GameType::FromJSON(std::string_view text) {
    if (text.empty()) return U_GameType{};
    // The very first character decides. Only this branch can return no record; the comma form
    // accepts whatever it is given.
    if (text.front() == '{') return ReadRecord<U_GameType>(text, "U_GameType");
    U_GameType type;
    type.SetType(text);
    return type;
}

// Parts that the text lacks keep their present values, except the game type, which is zeroed
// first. "3,100,,2" sets m_Idx 3, m_Price 100, m_Chalk 0 and m_Chip 2 and stops there. Parts after
// the ninth are ignored.
void U_GameType::SetType(std::string_view text) {
    m_GameType = 0;
    int part = 0;
    while (part < 9) {
        const size_t comma = text.find(',');
        const std::string_view value = text.substr(0, comma);
        switch (part) {
        case 0:
            m_Idx = IntOrZero(value);
            break;
        case 1:
            m_Price = IntOrZero(value);
            break;
        case 2:
            m_Chalk = IntOrZero(value);
            break;
        case 3:
            m_Chip = IntOrZero(value);
            break;
        case 4:
            m_WinPoint = IntOrZero(value);
            break;
        case 5:
            m_MaxShotTime = IntOrZero(value);
            break;
        case 6:
            m_Friendly = EqualsIgnoreCase(Trim(value), "true");
            break;
        case 7:
            // Taken as it stands, surrounding white space included, unlike the other parts.
            m_PrivatePassword = std::string(value);
            break;
        case 8:
            m_GameType = IntOrZero(value);
            break;
        }
        ++part;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
}

std::array<int, 15> U_GameType::GetBall8Numbers() {
    // The low 32 bits of the clock in 100-ns ticks: a new rack every time, never a secret.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    return GetBall8Numbers(static_cast<std::uint32_t>(ticks));
}

std::array<int, 15> U_GameType::GetBall8Numbers(std::uint32_t seed) {
    eng::Random random(seed);
    std::array<int, 15> rack{};
    for (int i = 0; i < 15; ++i)
        rack[i] = i + 1;
    // The 8 goes to the middle of the third row and never moves again.
    rack[4] = 8;
    // The 5 that stood at position 4 moves to where the 8 was, so each number from 1 to 15 is
    // still there once.
    rack[7] = 5;
    for (int k = 14; k >= 1; --k) {
        const int j = random.Range(0, k); // k itself excluded
        // A step that touches position 4 swaps nothing but has still drawn its number. Adding or
        // skipping a draw would change the rack that a given seed produces.
        if (k != 4 && j != 4) std::swap(rack[j], rack[k]);
    }
    // Back corners: one solid and one stripe.
    const auto solid = [](int n) { return n >= 1 && n <= 7; };
    const auto stripe = [](int n) { return n >= 9 && n <= 15; };
    // Changes the rack while looping over it, so it must return right after the swap. The 8 counts
    // as neither solid nor stripe and therefore stays in place.
    const auto swapCornerWithFirst = [&](auto wanted) {
        for (int& n : rack)
            if (wanted(n)) {
                std::swap(rack[10], n);
                return;
            }
    };
    // With 3 at position 10, 6 at position 14 and the first stripe, 12, at position 2, the swap
    // leaves 12 at 10 and 3 at 2. Seven of each kind exist, so a wanted ball is always found.
    if (solid(rack[10]) && solid(rack[14]))
        swapCornerWithFirst(stripe);
    else if (stripe(rack[10]) && stripe(rack[14]))
        swapCornerWithFirst(solid);
    return rack;
}
