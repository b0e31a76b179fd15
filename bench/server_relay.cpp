// What the server spends of its own per relayed event, without the network: decoding a
// RaiseEvent frame, encoding the Event for the receiver, and a random join's lookup among
// many listed rooms. The whole path over sockets is measured by billiards-load.

#include "game/online/records/U_GameType.h"
#include "game/online/service/Codec.h"
#include "game/online/service/Protocol.h"
#include "server/service/RoomDirectory.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace svc;

namespace {

// The integer keys are the frame's field numbers. Key 0 holds the message kind, and key 2 holds
// the nested content that BM_EncodeEvent takes out again.
Dict CueEvent() {
    return Dict{{0, Value(static_cast<std::uint8_t>(proto::Msg::RaiseEvent))},
                {1, Value(std::uint8_t{7})},
                {2, Value(Dict{{0, Value(45.0f)}, {1, Value(0.5f)}, {2, Value(std::int64_t{123456789})}})},
                {3, Value(std::uint8_t{0})},
                {4, Value(true)}};
}

void BM_DecodeRaiseEvent(benchmark::State& state) {
    // Encoded once, ahead of the loop, so only Decode and the destruction of its result are timed.
    std::string frame = Encode(Value(CueEvent()));
    for (auto _ : state) {
        DecodeResult r = Decode(frame);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_DecodeRaiseEvent);

void BM_EncodeEvent(benchmark::State& state) {
    // The content is copied because the Dict returned by CueEvent() is a temporary that is gone
    // after this statement.
    Value content = *CueEvent().Find(2);
    for (auto _ : state) {
        // The event is rebuilt on each pass since the encoding below moves from it. The time
        // therefore includes building the Dict, copying the content and allocating the shared
        // frame.
        Dict event{{0, Value(static_cast<std::uint8_t>(proto::Msg::Event))},
                   {1, Value(std::uint8_t{7})},
                   {2, content},
                   {3, Value(std::int32_t{1})}};
        auto frame = std::make_shared<const std::string>(Encode(Value(std::move(event))));
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_EncodeEvent);

void BM_RandomJoinLookup(benchmark::State& state) {
    std::vector<std::unique_ptr<srv::Room>> rooms;
    srv::RoomDirectory directory;
    // Seven rankings repeat over the rooms, and every third room is also made private under a name
    // of its own.
    auto key = [](int i) {
        U_GameType t;
        t.SetRanking(1, i % 7, i % 7, 100, 0, 50, 10, 30);
        if (i % 3 == 0) t.SetPrivate(1, "p" + std::to_string(i), 10);
        return t.ToJSON();
    };
    for (int i = 0; i < state.range(0); ++i) {
        auto r = std::make_unique<srv::Room>();
        r->Name = "room" + std::to_string(i);
        r->Lobby = "Ranking2";
        r->Sequence = static_cast<std::uint64_t>(i);
        r->Properties.Set("C0", Value(key(i)));
        r->LobbyProperties = {"C0"};
        r->Actors.push_back(srv::Actor{1, 1, "u", "u", false, {}});
        directory.Update(*r);
        // Moving the unique_ptr leaves the Room at the address the directory was given, even when
        // the vector grows. The vector is declared before the directory, so the rooms outlive it.
        rooms.push_back(std::move(r));
    }
    // Room 5 is not private, as 5 % 3 is 2. The same key is built for i = 5, 19, 26, 40 and so on,
    // two in every 21 rooms.
    Table filter{{"C0", Value(key(5))}};
    for (auto _ : state) {
        srv::Room* found = directory.Find("Ranking2", filter, 2, proto::MatchMode::FillRoom, 0);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RandomJoinLookup)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
