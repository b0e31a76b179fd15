#pragma once
// Chooses the language the UI shows. It loads the localization documents of m_Data (asset
// paths: the first replaces any earlier data, each further one is merged in), knows the
// language names they define, and applies the wanted language in its per-frame step.
// The game state selects the stored "LANG" at start; the options popup cycles with Next. A
// chooser made later (each scene has its own) starts in the language the game already shows.

#include "game/base/Singletons.h"

#include <string>
#include <string_view>
#include <vector>

class DS_Localization : public L_Singleton<DS_Localization> {
public:
    std::vector<std::string> m_Data{"localization/texts.csv", "localization/items.csv",
                                    "localization/hud.csv"}; // documents, under assets/
    std::vector<std::string> m_Languages;                    // as the data names them
    int m_CurLanguage = 0;                                   // the wanted language
    int m_oCurLanguage = -1;                                 // the language last applied
    bool m_UpdateData = false;
    int m_oLangLength = 0; // languages at the last load

    void Next();
    // The first language named `Name`, ignoring case; the first language when none is.
    void Select(std::string_view Name);
    std::string GetCurrent();

    void Load();
    // The per-frame step: reloads when the data changed, applies a new wanted language.
    void UpdateLanguage();

    void Awake() override;
    void Update() override { UpdateLanguage(); }

private:
    void ClampCurrent();
    bool m_LoadFailed = false; // the last load found no languages: wait for m_UpdateData
};
