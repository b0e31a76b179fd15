#pragma once
// The item catalogue on the table: every cue, chalk and ball set with its effect and stars
// (from assets/items/items.csv, the file the server reads too), the equipped one of each type,
// and the transfer of the equipped items' strengths into the table's physics record when the
// table starts. The values are on the stroke set-up's scale: a cue's power factor is
// 0.1 x value + 0.3, a chalk's cut/follow factor 0.1 x value, a ball set's spin factor
// 0.1 x value; the default items give 1, the stroke as without items.
//
// A received stroke is replayed with the values it carries: Apply() sets only this player's
// strengths.

#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "game/base/Singletons.h"
#include "game/rules/ItemCatalog.h"

#include <string>
#include <string_view>
#include <vector>

class U_ItemInfo : public L_SingletonNULL<U_ItemInfo> {
public:
    struct INFO {
        std::string m_Type; // "CUE", "CHALK" or "BALL"; empty for an unknown item
        std::string m_Name;
        float m_Value = 0;
        int m_Star = 0;
        // The value label shows the gain over the default item in whole percent ("+5"); the star
        // sprite is 27 units wide per star.
        void Update(eng::Label* Value, eng::Sprite* Star) const;
        // The gain in whole percent (0 for an unknown item).
        int EffectPercent() const;
    };

    std::vector<INFO> m_Cue, m_Chalk, m_Ball;
    int m_IdxCue = 0, m_IdxChalk = 0, m_IdxBall = 0;

    // Fills the lists from the catalogue's text; false (the lists left empty) on a fault.
    bool Load(std::string_view FileName, std::string_view Text, std::string& Error);
    // By name, ignoring case, cues first; an empty entry when unknown.
    INFO Get(std::string_view Name) const;
    const INFO& GetCue();
    const INFO& GetChalk();
    const INFO& GetBall();
    void SelectCue(std::string_view Name);
    void SelectChalk(std::string_view Name);
    void SelectBall(std::string_view Name);
    // The equipped items' strengths into the table's physics record (nothing for a type the
    // catalogue does not hold: an unread catalogue never weakens the stroke).
    void Apply();

    void Awake() override;

private:
    static const INFO& Clamp(std::vector<INFO>& List, int& Idx);
    static void Select(const std::vector<INFO>& List, int& Idx, std::string_view Name);
};
