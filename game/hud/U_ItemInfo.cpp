#include "game/hud/U_ItemInfo.h"

#include "engine/core/Log.h"
#include "engine/storage/Assets.h"
#include "game/table/BALL.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const U_ItemInfo::INFO kNone{};

} // namespace

int U_ItemInfo::INFO::EffectPercent() const {
    std::optional<rules::ItemType> type = rules::ParseItemType(m_Type);
    return type ? rules::ItemEffectPercent(*type, m_Value) : 0;
}

void U_ItemInfo::INFO::Update(eng::Label* Value, eng::Sprite* Star) const {
    if (Value) {
        int p = EffectPercent();
        Value->SetText((p < 0 ? "-" : "+") + std::to_string(p < 0 ? -p : p));
    }
    if (Star) Star->SetDimensions(m_Star * 27, Star->height());
}

void U_ItemInfo::Awake() {
    L_SingletonNULL<U_ItemInfo>::Awake();
    if (!m_Cue.empty() || !m_Chalk.empty() || !m_Ball.empty()) return; // set by the scene
    std::optional<std::string> text = eng::Assets::ReadText("items/items.csv");
    std::string error;
    if (text && !Load("items.csv", *text, error)) eng::Log::Warning("item catalogue: " + error);
}

bool U_ItemInfo::Load(std::string_view FileName, std::string_view Text, std::string& Error) {
    std::optional<rules::ItemCatalog> catalogue = rules::ItemCatalog::Parse(FileName, Text, Error);
    m_Cue.clear();
    m_Chalk.clear();
    m_Ball.clear();
    if (!catalogue) return false;
    for (const rules::ItemInfo& item : catalogue->Items()) {
        INFO info{std::string(rules::ItemTypeName(item.type)), item.name, item.value, item.star};
        std::vector<INFO>& list = item.type == rules::ItemType::Cue     ? m_Cue
                                  : item.type == rules::ItemType::Chalk ? m_Chalk
                                                                        : m_Ball;
        // The default item is the one equipped until the player's inventory says otherwise.
        if (item.isDefault) {
            int idx = static_cast<int>(list.size());
            (item.type == rules::ItemType::Cue     ? m_IdxCue
             : item.type == rules::ItemType::Chalk ? m_IdxChalk
                                                   : m_IdxBall) = idx;
        }
        list.push_back(info);
    }
    return true;
}

U_ItemInfo::INFO U_ItemInfo::Get(std::string_view Name) const {
    for (const std::vector<INFO>* list : {&m_Cue, &m_Chalk, &m_Ball})
        for (const INFO& info : *list)
            if (SameIgnoringCase(info.m_Name, Name)) return info;
    return {};
}

const U_ItemInfo::INFO& U_ItemInfo::Clamp(std::vector<INFO>& List, int& Idx) {
    if (List.empty()) return kNone;
    Idx = std::clamp(Idx, 0, static_cast<int>(List.size()) - 1);
    return List[static_cast<size_t>(Idx)];
}

const U_ItemInfo::INFO& U_ItemInfo::GetCue() {
    return Clamp(m_Cue, m_IdxCue);
}
const U_ItemInfo::INFO& U_ItemInfo::GetChalk() {
    return Clamp(m_Chalk, m_IdxChalk);
}
const U_ItemInfo::INFO& U_ItemInfo::GetBall() {
    return Clamp(m_Ball, m_IdxBall);
}

void U_ItemInfo::Select(const std::vector<INFO>& List, int& Idx, std::string_view Name) {
    for (size_t i = 0; i < List.size(); ++i)
        if (SameIgnoringCase(List[i].m_Name, Name)) {
            Idx = static_cast<int>(i);
            return;
        }
}

void U_ItemInfo::SelectCue(std::string_view Name) {
    Select(m_Cue, m_IdxCue, Name);
}
void U_ItemInfo::SelectChalk(std::string_view Name) {
    Select(m_Chalk, m_IdxChalk, Name);
}
void U_ItemInfo::SelectBall(std::string_view Name) {
    Select(m_Ball, m_IdxBall, Name);
}

void U_ItemInfo::Apply() {
    BALL* ball = BALL::S();
    if (!ball) return;
    if (!m_Cue.empty()) ball->m_IA_Power = rules::ItemFactor(rules::ItemType::Cue, GetCue().m_Value);
    if (!m_Chalk.empty())
        ball->m_IA_CutFollow = rules::ItemFactor(rules::ItemType::Chalk, GetChalk().m_Value);
    if (!m_Ball.empty()) ball->m_IA_Spin = rules::ItemFactor(rules::ItemType::Ball, GetBall().m_Value);
}
