#include "game/menus/DS_Localization.h"

#include "engine/core/Text.h"
#include "engine/storage/Assets.h"
#include "engine/ui/Localization.h"

#include <algorithm>

using eng::EqualsIgnoreCase;

void DS_Localization::Awake() {
    if (IsDuplicate()) {
        m_WillDestroy = true;
        return;
    }
    L_Singleton::Awake();
    Load();
    // Every scene brings its own chooser: it starts in the language the game already shows
    // (chosen from "LANG" at the first start, or changed in the options since), which the
    // localization data keeps across the load.
    m_CurLanguage = eng::Localization::languageIndex();
}

void DS_Localization::Load() {
    m_oCurLanguage = -1;
    for (size_t i = 0; i < m_Data.size(); ++i) {
        std::optional<std::string> text = eng::Assets::ReadText(m_Data[i]);
        if (!text) continue; // reported by the asset reader
        if (i == 0)
            eng::Localization::Load(m_Data[i], *text);
        else
            eng::Localization::Merge(m_Data[i], *text);
    }
    m_Languages = eng::Localization::knownLanguages();
    m_oLangLength = static_cast<int>(m_Languages.size());
    m_LoadFailed = m_Languages.empty();
}

void DS_Localization::ClampCurrent() {
    int n = static_cast<int>(m_Languages.size());
    m_CurLanguage = std::clamp(m_CurLanguage, 0, std::max(n - 1, 0));
}

void DS_Localization::UpdateLanguage() {
    const auto& known = eng::Localization::knownLanguages();
    // A failed load is not retried every frame (it would read and report the file each
    // frame); setting m_UpdateData tries again.
    bool changed = static_cast<int>(known.size()) != m_oLangLength || (known.empty() && !m_LoadFailed);
    if (changed || m_UpdateData) {
        m_UpdateData = false;
        Load();
    }
    if (m_CurLanguage != m_oCurLanguage) {
        ClampCurrent();
        m_oCurLanguage = m_CurLanguage;
        eng::Localization::SetLanguageIndex(m_CurLanguage);
    }
}

void DS_Localization::Next() {
    ++m_CurLanguage;
    if (m_CurLanguage >= static_cast<int>(m_Languages.size())) m_CurLanguage = 0;
    UpdateLanguage();
}

void DS_Localization::Select(std::string_view Name) {
    for (size_t i = 0; i < m_Languages.size(); ++i)
        if (EqualsIgnoreCase(m_Languages[i], Name)) {
            m_CurLanguage = static_cast<int>(i);
            m_oCurLanguage = -1; // apply even when it is the wanted one already
            UpdateLanguage();
            return;
        }
    m_CurLanguage = 0;
    UpdateLanguage();
}

std::string DS_Localization::GetCurrent() {
    ClampCurrent();
    if (m_Languages.empty()) return {};
    return m_Languages[static_cast<size_t>(m_CurLanguage)];
}
