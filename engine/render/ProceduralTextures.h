#pragma once
// Pictures the game draws itself instead of shipping image files: ball skins (plain, or with a
// stripe and a number), the cloth's felt, wood grain, the cue's shaft, a soft shadow, a ghost
// ball ring, and the flat ball pictures of the HUD. Deterministic: the same arguments give the
// same pixels, so screenshots can be compared.

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

#include <memory>

namespace eng {

struct BallSkin {
    Color base = Color::white(); // the ball's colour (a stripe ball's white)
    Color stripe{0, 0, 0, 0};    // a band round the equator when its alpha is above 0
    int number = 0;              // shown twice in white spots on the equator when above 0
    Color marker{0, 0, 0, 0};    // two small dots (carom balls, the cue ball) when alpha > 0
};

class ProceduralTextures {
public:
    // An equirectangular skin for Mesh::Sphere (u round the equator, v pole to pole).
    static std::shared_ptr<Texture> Ball(const BallSkin& skin, int width = 256);
    // The ball as the HUD shows it: a shaded disc on a transparent square.
    static std::shared_ptr<Texture> BallPicture(const BallSkin& skin, int size = 64);
    // Felt of the given colour, tiling.
    static std::shared_ptr<Texture> Cloth(Color colour, int size = 256);
    // Wood grain running along u, tiling.
    static std::shared_ptr<Texture> Wood(Color light, Color dark, int size = 256);
    // A cue along v (0 butt, 1 tip): dark butt with rings, light shaft, white ferrule, blue tip.
    static std::shared_ptr<Texture> Cue(int height = 512);
    // A round shadow, dark in the middle and fading to nothing at the rim.
    static std::shared_ptr<Texture> SoftDisc(int size = 64);
    // A thin ring (the ghost ball of the aiming guide).
    static std::shared_ptr<Texture> Ring(int size = 128, float thickness = 0.12f);
    // A dashed stripe along u (the aiming line).
    static std::shared_ptr<Texture> Dash(int length = 64);
    // A rounded rectangle of white with a soft edge (buttons and panels, tinted by the UI).
    static std::shared_ptr<Texture> RoundedRect(int width, int height, int radius);
    // A filled circle of white with a soft edge.
    static std::shared_ptr<Texture> Circle(int size);

    // The pixel of a 5 × 7 digit bitmap (0..9) at column x, row y (row 0 at the top).
    static bool DigitPixel(int digit, int x, int y);
};

} // namespace eng
