#include "engine/ui/Label.h"

#include "engine/ui/Localization.h"

namespace eng {

void Label::SetText(std::string text) {
    m_Key.clear();
    m_Text = std::move(text);
}

void Label::SetKey(std::string key) {
    m_Key = std::move(key);
    m_Version = 0;
    // Before its creation handler (in a scene builder) the texts may not be loaded yet.
    if (awoken()) Refresh();
}

void Label::Refresh() {
    if (m_Key.empty()) return;
    uint32_t v = Localization::version();
    if (v == m_Version) return;
    m_Version = v;
    m_Text = Localization::Get(m_Key);
}

void Label::Awake() {
    Widget::Awake();
    Refresh();
}
void Label::OnEnable() {
    Refresh();
}
void Label::Update() {
    Refresh();
}

} // namespace eng
