#pragma once
// A line (or a few lines) of text. The text is either set directly or follows a localization
// key: with a key, the label shows the key's text in the current language and changes with
// the language. How text longer than the label's rectangle shows is its `overflow` (see
// engine/ui/TextLayout.h): as it is (the default), wrapped, cut off, or shrunk to fit.

#include "engine/ui/TextLayout.h"
#include "engine/ui/Widget.h"

#include <cstdint>
#include <string>

namespace eng {

class Label : public Widget {
public:
    std::string font = "Default"; // a name from engine/ui/Fonts.h
    int fontSize = 24;            // UI units
    Overflow overflow = Overflow::Spill;
    int maxLineCount = 0; // 0: any number of lines (Wrap, Clamp, Shrink)

    const std::string& text() const { return m_Text; }
    // Shows `text` as given (and drops any key).
    void SetText(std::string text);
    const std::string& key() const { return m_Key; }
    // Shows the key's text and follows the language from now on ("" drops the key).
    void SetKey(std::string key);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Refresh();

    std::string m_Text;
    std::string m_Key;
    uint32_t m_Version = 0;
};

} // namespace eng
