/*
 * Converts the turn message to and from JSON, with one nested object per m_Info entry, and looks
 * up an entry by its ID.
 */
#include "game/online/records/J_TurnNext.h"

#include "game/online/records/RecordJson.h"

template <class Self, class V> void J_TurnNext::INFO::Fields(Self& r, V& v) {
    v("ID", r.ID);
    v("Points", r.Points);
    v("Hightrun", r.Hightrun);
    v("PenaltyPoints", r.PenaltyPoints);
    v("LastCushionNotice", r.LastCushionNotice);
    v("WinPoint", r.WinPoint);
    v("Balls", r.Balls);
}

template <class Self, class V> void J_TurnNext::Fields(Self& r, V& v) {
    v("ID", r.ID);
    v("Inning", r.Inning);
    v("WhiteBall", r.WhiteBall);
    v("m_ResultCushion", r.m_ResultCushion);
    v("TurnCount", r.TurnCount);
    v("InPocketBalls", r.InPocketBalls);
    v("m_Info", r.m_Info);
    v("EqualizingInning", r.EqualizingInning);
    v("PenaltyShots", r.PenaltyShots);
    v("End", r.End);
}

std::optional<J_TurnNext> J_TurnNext::FromJSON(std::string_view text) {
    return ReadRecord<J_TurnNext>(text, "J_TurnNext");
}

std::string J_TurnNext::ToJSON() const {
    return WriteRecord(*this);
}

const J_TurnNext::INFO* J_TurnNext::Get(std::string_view ID) const {
    // A linear scan returns the first match, so later duplicates stay hidden. The pointer aims
    // into m_Info and dies when that vector reallocates.
    for (const INFO& entry : m_Info)
        if (entry.ID == ID) return &entry;
    return nullptr;
}

J_TurnNext::INFO* J_TurnNext::Get(std::string_view ID) {
    // The cast to const picks the other overload; without it this would call itself forever.
    // Dropping const again is legal because the object is not const here.
    return const_cast<INFO*>(static_cast<const J_TurnNext&>(*this).Get(ID));
}
