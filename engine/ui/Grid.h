#pragma once
// Lays its children out in cells: along a row (or a column) up to maxPerLine cells, then the
// next line; the first cell at the grid's origin, rows going down and columns right. Runs on
// Reposition() or when repositionNow is set (checked every frame).

#include "engine/core/Behaviour.h"

namespace eng {

class Grid : public Behaviour {
public:
    enum class Arrangement { Horizontal, Vertical };
    enum class Sorting { None, Alphabetic };

    Arrangement arrangement = Arrangement::Horizontal;
    Sorting sorting = Sorting::None;
    float cellWidth = 200;
    float cellHeight = 200;
    int maxPerLine = 0;       // 0: one line
    bool hideInactive = true; // inactive children take no cell
    bool repositionNow = false;

    void Reposition();

    void Start() override { Reposition(); }
    void Update() override;
};

} // namespace eng
