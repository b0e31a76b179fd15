#pragma once
// A panel groups the widgets below it: a depth that orders whole groups (a popup over the
// menu), an alpha over all of them, and optional clipping to a rectangle (a scroll view shows
// only what lies inside its window). The clip rectangle is in the panel object's local
// units, moved by clipOffset as its content scrolls.

#include "engine/core/Behaviour.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace eng {

class Panel : public Behaviour {
public:
    enum class Clipping { None, SoftClip };

    int depth = 0;
    float alpha = 1;
    Clipping clipping = Clipping::None;
    Vector2 clipCenter; // of the clip window, local units
    Vector2 clipSize{1280, 720};
    Vector2 clipOffset;         // where the scrolled content has moved the window to
    Vector2 clipSoftness{4, 4}; // faded edge, for drawing

    // Whether a world point lies inside the clip window (always, without clipping).
    bool IsVisible(Vector3 world) const;
    // The window's centre in world space (the panel's origin without clipping).
    Vector3 worldClipCenter() const;
};

} // namespace eng
