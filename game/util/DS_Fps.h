#pragma once
// The debug frame-rate overlay: measures frames per second every `frequency` seconds and
// alternates its text between the physics step and the frame rate. Release builds remove it.

#include "engine/math/Color.h"
#include "game/base/Singletons.h"

#include <string>

class DS_Fps : public L_SingletonNULL<DS_Fps> {
public:
    float frequency = 0.5f; // seconds of game time between measures
    int FramesPerSec = 0;
    eng::Color m_Color = {1, 0, 0, 1};
    int m_FontSize = 12;

    // The text to draw at the top left: "{0:F3} fdt" and "{0} fps" in turn, starting with fdt.
    const std::string& Text() const { return m_Text; }

    void Start() override;

private:
    eng::Task IE_Measure();
    std::string m_Text;
    bool m_ShowFps = false;
};
