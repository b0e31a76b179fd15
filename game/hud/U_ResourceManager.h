#pragma once
// The texture loader of the table: the player's cue, the opponent's cue (each player's cue
// kept for the turn changes) and the balls' faces, by path through the game's assets. A
// texture is an asset file at the path with a picture extension (".png", ".jpg", ".ktx");
// a missing one leaves the material as it is (one warning for the first, the others on the
// info log). A material that gets
// a texture is first copied ("... Clone"), so the shared one stays as it was; the copies are
// remembered and let go with the loader.

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"
#include "game/online/records/J_MatchStart.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class U_Ball;

class U_ResourceManager : public L_SingletonNULL<U_ResourceManager> {
public:
    eng::Ref<eng::MeshRenderer> m_Cue;      // the player's cue
    eng::Ref<eng::MeshRenderer> m_CueDummy; // the cue shown for the other player
    std::vector<std::shared_ptr<eng::Material>> m_Materials;

    // The texture at a path ("Textures/Cue/CUE_BASIC"), or none (one warning per path).
    std::shared_ptr<eng::Texture> Load(const std::string& Path);
    // Puts the texture at `Path` on the renderer's material (a copy of it); false when none.
    bool LoadTexture(eng::MeshRenderer* Renderer, const std::string& Path);

    void LoadCueTexture();
    void LoadBallTexture(U_Ball& Ball);
    // Each player's cue texture of the match start record (kept with the player there and
    // here); player `Id`'s goes onto the dummy cue.
    void LoadCueDummyTexture(const std::string& Id, J_MatchStart& Players);
    // At each turn change: the dummy cue shows player `Id`'s cue.
    void UpdateCueDummy(const std::string& Id);
    // The path of a ball's face: eight-ball by number, carom by the equipped ball set.
    static std::string BallTexturePath(bool Ball8, int Number, const std::string& BallSet);

    void Start() override;
    void OnDestroy() override;

private:
    eng::Task IE_Balls();
    std::map<std::string, std::shared_ptr<eng::Texture>> m_PlayerCues; // by player id
    std::set<std::string> m_Warned;
};
