#pragma once
// A top view of a table as a picture: the bed, cushions, pockets, every ball's path during a
// shot and where each ball ended. For billiards-sim's --png.

#include "engine/math/Vector3.h"
#include "game/table/TableData.h"

#include <string>
#include <vector>

struct TopViewImage {
    struct Ball {
        int number;
        std::vector<eng::Vector3> path; // positions in order
        bool onTable;
    };
    // Writes the picture to `file` (PNG); false with `error` set when it cannot.
    static bool Write(const std::string& file, const TableData& table, const std::vector<Ball>& balls,
                      bool eightBall, std::string& error);
};
