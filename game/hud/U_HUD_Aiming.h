#pragma once
// The contact-thickness display: two ball images, the cue ball's and the predicted object
// ball's, the latter offset sideways by the predicted thickness of the contact. Shown only while
// the player aims with the cue visible and the guide predicts a contact (never for eight-ball in
// the top view).

#include "engine/ui/TextureWidget.h"
#include "game/base/Singletons.h"

#include <string>
#include <vector>

class U_HUD_Aiming : public L_SingletonNULL<U_HUD_Aiming> {
public:
    eng::Ref<eng::TextureWidget> m_My, m_Other;
    float m_Size = 256;
    std::vector<std::string> m_BallTex; // the ball images' paths, by image number - 1
    float m_RealCamAlpha = 1;
    float m_TopCamAlpha = 0.6f;

    // Loads the ball images once: "Textures/Ball_HUD/" + Name + "_01" ...
    void LoadBallTexture(const std::string& Name);
    void UpdateMyBall();
    void UpdateAlpha();
    void Hide();
    void ResetPos();

    void LateUpdate() override;

private:
    void Show(eng::TextureWidget* w, int image);
};
