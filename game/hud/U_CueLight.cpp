#include "game/hud/U_CueLight.h"

#include "engine/core/World.h"
#include "game/hud/U_HUD.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"

void U_CueLight::Update() {
    if (!TR()->parent() && U_HUD::S())
        if (U_Cue* cue = Existing<U_Cue>()) TR()->SetParent(cue->transform(), false);
    if (TR()->parent()) GO()->world().Destroy(this);
}
