// Every JSON record read from arbitrary text. Reading must never crash, throw, leak or overflow;
// and whatever a record writes it must read back to the very same text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "game/online/US_Settings.h"
#include "game/online/records/J_AccountMigration.h"
#include "game/online/records/J_AccountMigrationCheck.h"
#include "game/online/records/J_CCU.h"
#include "game/online/records/J_CCU2.h"
#include "game/online/records/J_ChalkChip.h"
#include "game/online/records/J_ChampInfo.h"
#include "game/online/records/J_DeleteAccount.h"
#include "game/online/records/J_Event_Gift.h"
#include "game/online/records/J_Event_Gift_Reward.h"
#include "game/online/records/J_Event_Video_AD.h"
#include "game/online/records/J_Event_Video_Ad_Reward.h"
#include "game/online/records/J_GameType.h"
#include "game/online/records/J_GetFreeChalk.h"
#include "game/online/records/J_GetUserinfo.h"
#include "game/online/records/J_Inventory.h"
#include "game/online/records/J_Inventory2.h"
#include "game/online/records/J_ItemIdxs.h"
#include "game/online/records/J_ItemList2.h"
#include "game/online/records/J_Itemlist.h"
#include "game/online/records/J_LoginInfo.h"
#include "game/online/records/J_MatchResult.h"
#include "game/online/records/J_MatchStart.h"
#include "game/online/records/J_MatchUserinfo.h"
#include "game/online/records/J_Myinfo.h"
#include "game/online/records/J_Ranking.h"
#include "game/online/records/J_ServerInfo.h"
#include "game/online/records/J_ServerMaintenance.h"
#include "game/online/records/J_Settings.h"
#include "game/online/records/J_TurnNext.h"
#include "game/online/records/J_TurnResult.h"
#include "game/online/records/J_UserConnectionState.h"
#include "game/online/records/J_Userinfo.h"
#include "game/online/records/RecordDate.h"
#include "game/online/records/RecordJson.h"
#include "game/online/records/U_GameType.h"

#include <nlohmann/json.hpp>

namespace {

// Prints the reason and the offending text, then aborts, which the fuzzer reports as a crash. A
// string_view has no terminator, so its length is passed as the precision of %.*s, which takes an
// int.
[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "fuzz check failed: %s\n%.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

// What a record looks like after writing: the catalogue leaves out numbers that are not above
// zero, so they read back as zero; a password read from the older comma form may hold bytes that
// are not UTF-8, which JSON text cannot carry (they are written as U+FFFD). Every other record
// writes all it holds.
template <class R> R Written(R record) {
    // The expected password goes through JsonStringText and a JSON parse, so the expectation gets
    // its replacement characters from the JSON code and not from a second copy of that rule.
    if constexpr (std::is_same_v<R, U_GameType>) {
        const std::string written = JsonStringText(record.m_PrivatePassword);
        record.m_PrivatePassword = nlohmann::ordered_json::parse(written).get<std::string>();
    }
    if constexpr (std::is_same_v<R, J_ItemList2>) {
        // Only negative values change: a PriceGold of -5 is expected back as 0, while 0 and 250
        // stay as they are.
        for (J_ItemList2::INFO& e : record.m_Info)
            for (int* n : {&e.CanBuy, &e.PriceChalk, &e.PriceGold, &e.Power, &e.Aim, &e.BonusXP, &e.BonusGold,
                           &e.RepairCost})
                if (*n < 0) *n = 0;
        // The negated comparison would also turn a NaN into 0. A test for Time < 0 would let it
        // through, and a NaN never compares equal to what is read back.
        for (J_ItemList2::INFO& e : record.m_Info)
            if (!(e.Time > 0)) e.Time = 0;
    }
    // The record came in by value, so the caller's own record still holds what was read.
    return record;
}

// Reads the text as an R, writes it, reads that and writes it again. R needs FromJSON returning an
// optional, ToJSON and operator==. Both the values and the two written texts are compared, since
// equal values alone would not show that writing is stable.
template <class R> void RoundTrip(std::string_view text) {
    std::optional<R> record = R::FromJSON(text);
    // A refusal is a valid outcome for arbitrary text, so it ends the check without a failure.
    if (!record) return;
    const std::string once = record->ToJSON();
    std::optional<R> again = R::FromJSON(once);
    if (!again) Fail("a written record does not read back", once);
    // The comparison is with Written(*record), because a catalogue price of -5 is meant to come
    // back as 0 and would differ from the record first read.
    if (!(*again == Written(*record))) Fail("a written record reads back as another value", once);
    // Compared with the first written text and not with the input, which may use other spacing or
    // key order for the same value.
    if (again->ToJSON() != once) Fail("a written record writes again as another text", once);
}

// Checks the date parser on its own, then feeds the same text to the two records that calculate
// with dates.
void Dates(std::string_view text) {
    if (auto date = RecordDate::Parse(text)) {
        std::string expected(text);
        // The date part takes ten characters, so index 10 is the separator: "2020-01-02T03:04:05"
        // is expected back with a space there. The size test comes first to keep the index inside
        // a shorter text.
        if (expected.size() > 10 && expected[10] == 'T') expected[10] = ' ';
        if (date->ToString() != expected) Fail("a date does not format back", text);
        // 5.5 has an exact binary form, so the way there and back must land on the same date. From
        // 18:30 on, the shift also crosses midnight.
        if (date->AddHours(5.5).AddHours(-5.5) != *date) Fail("a date does not shift back", text);
    }
    // The raw text is stored even when Parse refused it, so these calls also meet malformed dates.
    // Their results are not compared; the end date is itself a shifted start date, which ToString
    // then has to handle.
    J_ServerInfo info;
    info.StartDate = std::string(text);
    info.EndDate = info.GetLocalStartDate(-9.5);
    (void)info.ToString(3.0);
    J_ServerMaintenance maintenance;
    maintenance.StartDate = std::string(text);
    (void)maintenance.RemainingTime();
}

} // namespace

// The fuzzer calls this once per input. The same bytes go to each reader in turn, so one corpus
// exercises them all, and a new record type is covered only once it gets its own line here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static local is initialised on the first call only, so the log level is set once and not
    // for each input.
    static const bool quiet = [] {
        eng::Log::SetMinimumLevel(eng::LogLevel::Error); // every bad input warns; keep the run readable
        return true;
    }();
    (void)quiet;
    // A view of the fuzzer's buffer, which has no terminator and must not be kept after this call
    // returns.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RoundTrip<J_AccountMigration>(text);
    RoundTrip<J_AccountMigrationCheck>(text);
    RoundTrip<J_CCU>(text);
    RoundTrip<J_CCU2>(text);
    RoundTrip<J_ChalkChip>(text);
    RoundTrip<J_ChampInfo>(text);
    RoundTrip<J_DeleteAccount>(text);
    RoundTrip<J_Event_Gift>(text);
    RoundTrip<J_Event_Gift_Reward>(text);
    RoundTrip<J_Event_Video_AD>(text);
    RoundTrip<J_Event_Video_Ad_Reward>(text);
    RoundTrip<J_GameType>(text);
    RoundTrip<J_GetFreeChalk>(text);
    RoundTrip<J_GetUserinfo>(text);
    RoundTrip<J_Inventory>(text);
    RoundTrip<J_Inventory2>(text);
    RoundTrip<J_ItemIdxs>(text);
    RoundTrip<J_ItemList2>(text);
    RoundTrip<J_Itemlist>(text);
    RoundTrip<J_LoginInfo>(text);
    RoundTrip<J_MatchResult>(text);
    RoundTrip<J_MatchStart>(text);
    RoundTrip<J_MatchUserinfo>(text);
    RoundTrip<J_Myinfo>(text);
    RoundTrip<J_Ranking>(text);
    RoundTrip<J_ServerInfo>(text);
    RoundTrip<J_ServerMaintenance>(text);
    RoundTrip<J_Settings>(text);
    RoundTrip<J_TurnNext>(text);
    RoundTrip<J_TurnResult>(text);
    RoundTrip<J_UserConnectionState>(text);
    RoundTrip<J_Userinfo>(text);
    RoundTrip<U_GameType>(text);
    if (auto settings = US_Settings::FromJSON(text)) (void)settings->m_Version;
    if (auto type = U_GameType::FromJSON(text)) {
        (void)type->IsPrivate();
        (void)type->Is3Cushion();
    }
    // The arguments run past both ends, from -1 up to 99 and 10, so GetRanking has to cope with
    // indices that have no entry.
    if (auto ccu = J_CCU2::FromJSON(text)) {
        for (int g : {-1, 0, 1, 2, 21, 22, 99})
            for (int i : {-1, 0, 3, 9, 10})
                (void)ccu->GetRanking(g, i);
        (void)ccu->GetTotalRanking();
    }
    // Dates are short, so 64 bytes are enough. substr cuts the count to what is there, and
    // position 0 is valid even for empty input, so it cannot throw.
    Dates(text.substr(0, 64));
    return 0;
}
