#pragma once
// A reproducible set of strokes on one table, drawn from a seed with our own generator: a
// quarter from the table as racked (eight-ball breaks from the head spot, carom opening
// positions), the rest from balls placed at random (the cue ball and up to six object balls in
// eight-ball, every ball in carom), at both physics steps in turn. The fixture test pins their
// outcomes bit for bit and the benchmarks play them, so neither measures one stroke again and
// again.

#include "engine/math/Vector2.h"
#include "game/rules/GameType.h"
#include "game/scenes/ShotSimulator.h"

#include <cstdint>
#include <utility>
#include <vector>

struct SetStroke {
    std::uint32_t rackSeed = 1;                      // the rack's seed (racked strokes)
    std::vector<std::pair<int, eng::Vector2>> balls; // empty: the table as racked
    ShotSimulator::Stroke stroke;
    float step = 0.0028f; // the physics step
};

// `count` strokes for the table of `type`, the same for the same seed on every machine.
std::vector<SetStroke> MakeStrokeSet(GameType type, int count, std::uint32_t seed);

// Sets the table of `sim` up for the stroke (its step, the rack or the placed balls). The
// simulator must have been made with a fixed step; false when the balls cannot be placed.
bool SetUpStroke(ShotSimulator& sim, const SetStroke& s);
