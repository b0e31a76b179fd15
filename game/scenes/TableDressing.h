#pragma once
// What the table scene looks like: it dresses the scene's objects with renderers each frame
// before drawing — the table's bed, cushions, jaws, pockets and rails with meshes made from
// their colliders (so from the table's data file), each ball's model with its skin and a soft
// shadow, the cue, and the aiming guide's lines and ghost ball. Nothing here changes the
// game; a headless run never needs it. The HUD's ball pictures (the tray, the thickness
// display) come from the same skins.

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProceduralTextures.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {
class UITextureLibrary;
}

class TableDressing {
public:
    TableDressing();

    // Adds or updates the renderers of the current scene (after the frame's late updates).
    // The balls reflect a cube of the table and the room, drawn once per table.
    void Sync(eng::World& world);
    // Asks for the reflection cube again (after a lost GL context took it).
    void RedrawReflection();

    // The skin of a ball by its number (carom 0, 10, 20, 30; eight-ball 1..15 and 16).
    static eng::BallSkin SkinOf(int number, bool eightBall);
    // The UI's plain pictures ("ui/white", "ui/button", "ui/box") and the HUD's ball pictures
    // of every set (see BallPicture).
    static void AddPictures(eng::UITextureLibrary& library);
    // A HUD ball picture by its path "Textures/Ball_HUD/<set>_NN": the set "Ball" is the
    // eight-ball set (NN the ball number, 16 the cue ball), any other a carom set (01 white,
    // 02 yellow, 03 red). None for another path.
    static std::shared_ptr<eng::Texture> BallPicture(std::string_view path);

private:
    void DressTable(eng::GameObject* table, bool eightBall);

    std::shared_ptr<eng::Material> m_Cloth, m_Cushion, m_Wood, m_Pocket, m_Shadow, m_Line, m_Ghost, m_Cue,
        m_Sight;
    std::shared_ptr<eng::Mesh> m_ShadowDisc, m_CueMesh;
    std::map<int, std::shared_ptr<eng::Texture>> m_Skins; // by ball number (+1000 for eight-ball)
    eng::Ref<eng::GameObject> m_Dressed;                  // the table dressed last
    std::map<float, std::shared_ptr<eng::Mesh>> m_Spheres;
    std::shared_ptr<eng::Cubemap> m_Reflection;
    eng::Ref<eng::Camera> m_Probe;
};
