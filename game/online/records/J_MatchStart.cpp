/*
 * Maps the players and ball order to JSON and back, and builds the player list through Add.
 */
#include "game/online/records/J_MatchStart.h"

#include "game/online/records/RecordJson.h"

// m_CueTexture stays out of the JSON, yet == compares its pointer, so entries with equal JSON can
// still differ.
template <class Self, class V> void J_MatchStart::INFO::Fields(Self& r, V& v) {
    v("IdxDB", r.IdxDB);
    v("ID", r.ID);
    v("Cue", r.Cue);
}

template <class Self, class V> void J_MatchStart::Fields(Self& r, V& v) {
    v("m_Info", r.m_Info);
    v("BallNumbers", r.BallNumbers);
}

std::optional<J_MatchStart> J_MatchStart::FromJSON(std::string_view text) {
    return ReadRecord<J_MatchStart>(text, "J_MatchStart");
}

std::string J_MatchStart::ToJSON() const {
    return WriteRecord(*this);
}

// Entries keep the order of the calls, so the player who breaks must be added first.
void J_MatchStart::Add(std::int64_t IdxDB, std::string ID, std::string Cue) {
    m_Info.push_back({.IdxDB = IdxDB, .ID = std::move(ID), .Cue = std::move(Cue), .m_CueTexture = nullptr});
}
