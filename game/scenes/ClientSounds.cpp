#include "game/scenes/ClientSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/util/DS_Sound.h"

namespace {

// The least time between two plays of each effect (seconds): a burst of contacts in one break
// sounds as a few knocks, not a hundred stacked ones.
struct Effect {
    const char* name;
    float repeat;
};
const Effect kEffects[] = {{"CueBall", 0.05f}, {"BallBall", 0.03f}, {"Cushion", 0.05f}, {"InPocket1", 0.1f},
                           {"3cushion", 0.5f}, {"tick", 0.2f},      {"Balloon", 0.2f}};

} // namespace

const std::vector<eng::SoundRecipe>& GameSoundRecipes() {
    using P = eng::SoundRecipe::Partial;
    static const std::vector<eng::SoundRecipe> recipes = {
        // Leather tip on phenolic: a dull knock with a bright click on top.
        {.name = "CueBall",
         .length = 0.18f,
         .partials = {P{900, 0.8f, 0.35f, 40}, P{2300, 1, 0.25f, 90}},
         .noise = 0.5f,
         .noiseDecay = 90,
         .noiseLowPass = 0.5f},
        // Two balls: short, hard and high.
        {.name = "BallBall",
         .length = 0.12f,
         .partials = {P{2600, 0.97f, 0.5f, 70}, P{4100, 1, 0.2f, 120}},
         .noise = 0.3f,
         .noiseDecay = 150,
         .noiseLowPass = 0.7f},
        // Rubber under cloth: a low thud.
        {.name = "Cushion",
         .length = 0.2f,
         .partials = {P{180, 0.8f, 0.6f, 25}, P{420, 0.9f, 0.2f, 40}},
         .noise = 0.35f,
         .noiseDecay = 50,
         .noiseLowPass = 0.08f},
        // Into the pocket: a rattle of knocks, then the drop.
        {.name = "InPocket1",
         .length = 0.45f,
         .partials = {P{320, 0.7f, 0.35f, 12}, P{1400, 0.9f, 0.15f, 60}},
         .noise = 0.3f,
         .noiseDecay = 30,
         .noiseLowPass = 0.2f,
         .repeats = 3,
         .repeatGap = 0.07f},
        // A point: a bright two-tone chime.
        {.name = "3cushion",
         .length = 0.8f,
         .partials = {P{880, 1, 0.3f, 5}, P{1318.5f, 1, 0.25f, 6}, P{1760, 1, 0.1f, 9}},
         .attack = 0.005f},
        // The shot clock.
        {.name = "tick", .length = 0.05f, .partials = {P{1200, 1, 0.4f, 80}}, .attack = 0.002f},
        // A chat balloon: a rising bubble.
        {.name = "Balloon", .length = 0.16f, .partials = {P{420, 2.2f, 0.35f, 18}}, .attack = 0.004f},
    };
    return recipes;
}

void InstallSounds(eng::World& world, eng::SdlAudioBackend* device) {
    const int rate = device ? device->rate() : 44100;
    world.Build([&] {
        eng::GameObject* root = world.CreateObject("Sound");
        world.DontDestroyOnLoad(root);
        eng::GameObject* sfx = world.CreateObject("SFX", root);
        for (const Effect& e : kEffects) {
            const eng::SoundRecipe* recipe = nullptr;
            for (const auto& r : GameSoundRecipes())
                if (r.name == e.name) recipe = &r;
            eng::GameObject* g = world.CreateObject(e.name, sfx);
            g->transform()->SetLocalScale({e.repeat, 1, 1});
            auto* src = g->AddComponent<eng::AudioSource>();
            src->clip = eng::AudioClip::Make(e.name, recipe ? recipe->length : 0.2f);
            if (device && recipe) device->AddSamples(e.name, eng::SoundSynth::Render(*recipe, rate));
        }
        eng::GameObject* bgm = world.CreateObject("BGM", root);
        eng::GameObject* music = world.CreateObject("Music", bgm);
        auto* src = music->AddComponent<eng::AudioSource>();
        // A minor-key loop of eight bars: A, F, C, G, A, F, G, E.
        const std::vector<float> roots{110, 87.31f, 130.81f, 98, 110, 87.31f, 98, 82.41f};
        const float bpm = 84;
        src->clip = eng::AudioClip::Make("Music", static_cast<float>(roots.size()) * 4 * 60 / bpm);
        src->loop = true;
        src->SetVolume(0.35f);
        if (device) device->AddSamples("Music", eng::SoundSynth::Music(roots, bpm, rate));
        root->AddComponent<DS_Sound>();
    });
}
