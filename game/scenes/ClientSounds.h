#pragma once
// The game's sounds, made at start-up from recipes (no recorded files): the stroke, ball on
// ball, cushion, pocket, the three-cushion point, the shot clock's tick, the chat balloon and a
// music loop. InstallSounds gives the world its sound manager (DS_Sound with one audio source per
// sound under "SFX" and the music under "BGM", kept across scene loads) and, with a device,
// the samples of every clip.

#include "engine/audio/SoundSynth.h"
#include "engine/core/World.h"

#include <vector>

namespace eng {
class SdlAudioBackend;
}

// Every effect's recipe, by the name the game plays it with.
const std::vector<eng::SoundRecipe>& GameSoundRecipes();

// Builds the sound manager in `world`; `device` (may be none) gets the samples.
void InstallSounds(eng::World& world, eng::SdlAudioBackend* device);
