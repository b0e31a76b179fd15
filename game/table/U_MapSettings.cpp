/*
 * Builds one settings entry per game type from the table data and finds entries by game type name;
 * until loading has filled the list, a lookup yields defaults.
 */
#include "game/table/U_MapSettings.h"

#include "game/online/U_Photon.h"
#include "game/table/TableData.h"

U_MapSettings::INFO U_MapSettings::Get() const {
    const U_Photon* photon = U_Photon::S();
    return Get(photon ? photon->m_GameType.GetGameType() : GameType::NONE);
}

U_MapSettings::INFO U_MapSettings::Get(GameType type) const {
    const std::string_view name = GameTypeName(type);
    // With duplicate names the first entry wins.
    for (const INFO& info : m_Info)
        if (info.m_MapName == name) return info;
    return INFO{};
}

// Entries are appended without clearing, so a second call would duplicate them. An unreadable
// table is skipped and the rest still load.
bool U_MapSettings::LoadFromAssets() {
    bool ok = true;
    for (const std::string& table : TableData::TableNames()) {
        const std::optional<TableData> data = TableData::Load(table);
        if (!data) {
            ok = false;
            continue;
        }
        for (GameType type : data->m_GameTypes) {
            INFO info;
            info.m_MapName = GameTypeName(type);
            info.m_Type = type;
            info.m_Materials = data->m_Materials;
            info.m_Ambient = data->m_Ambient;
            info.rateScales = data->m_RateScales;
            info.m_Ball = data->m_Ball;
            m_Info.push_back(std::move(info));
        }
    }
    return ok;
}
