#include "game/scenes/ClientApp.h"

#include "engine/audio/Audio.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Png.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/UIRoot.h"
#include "engine/uidraw/FontLibrary.h"
#include "engine/uidraw/UIPainter.h"
#include "game/camera/U_CameraSelector.h"
#include "game/hud/U_HUD.h"
#include "game/menus/DS_Localization.h"
#include "game/menus/U_Popup_Message.h"
#include "game/rules/GameType.h"
#include "game/scenes/ClientSounds.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PracticeSim.h"
#include "game/scenes/TableDressing.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/state/TableControls.h"
#include "game/state/U_State.h"
#include "game/table/D_MapBox.h"
#include "game/table/T_BallPosition.h"
#include "game/table/TableData.h"
#include "game/table/U_Ball.h"
#include "game/table/U_Ball8.h"
#include "game/util/DS_Sound.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace {

struct ClientArgs {
    std::string table = "three-cushion";
    std::optional<std::string> screenshot;
    int frames = 150;
    std::string size = "1280x720";
    std::string lang;
    std::string scene = "table";
    bool vsync = true;
    bool timing = false;
    bool draw = true;
};

GameType PracticeOf(const std::string& table) {
    if (table == "four-ball") return GameType::PRACTICE_KOR_MEDIUM_BALL4;
    if (table == "eight-ball") return GameType::PRACTICE_BALL8;
    return GameType::PRACTICE_WORLD_LARGE_CUSHION3;
}

const char* LanguageName(const std::string& code) {
    if (code == "ko") return "Korean";
    if (code == "ja") return "Japanese";
    return "English";
}

// The world of the game with its physics, on the practice table of one discipline.
struct Game {
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::PhysicsWorld> physics;
    eng::SdlAudioBackend* sound = nullptr; // owned by the world's audio output

    explicit Game(GameType type) {
        world = std::make_unique<eng::World>();
        world->MakeCurrent();
        std::string why;
        if (auto device = eng::SdlAudioBackend::Open(why)) {
            sound = device.get();
            eng::Audio::SetBackend(std::move(device));
        } else {
            eng::Log::Warning("billiards: " + why + " (playing without sound)");
        }
        InstallSounds(*world, sound);
        eng::PhysicsWorld::Settings settings;
        // A ball on the bed at ball in hand's resting step stays put instead of bouncing.
        settings.bounceThreshold = 2.0f;
        physics = std::make_unique<eng::PhysicsWorld>(*world, settings);
        RegisterGameScenes(*world);
        CreateStateHolder(*world);
        Load(type);
        if (DS_Sound::HasInstance()) DS_Sound::S()->PlayBGM("Music");
    }
    void Load(GameType type) {
        // Scenes load at a frame's end: the map, which opens the table scene round it.
        const std::string map = GameTypeName(type);
        int hook = 0;
        hook = world->AddFrameHook([this, map, done = false]() mutable {
            if (!done) world->LoadScene(map);
            done = true;
        });
        world->Step(1.0f / 60);
        world->RemoveFrameHook(hook);
    }
};

bool ParseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

// What a screenshot scene does to the table before the picture.
// What a screenshot scene does to the table before the picture, by frames before `at` (the
// last frame of a picture, or the stroke of a timed run).
void SetUpScene(const std::string& scene, int frame, int at, bool timed) {
    // Every picture is taken from the top view, where the whole table shows.
    if (frame == at - 45)
        if (U_CameraSelector* cam = U_CameraSelector::S(); cam && !cam->IsTopView())
            cam->Select(U_CameraSelector::VIEW::TOP, true);
    if (!timed && (scene == "aim" || scene == "break") &&
        (frame == at - 40 || (scene == "aim" && frame == at - 20)))
        if (U_Cue* cue = Existing<U_Cue>()) cue->gameObject()->SendMessage("SetAngle", 80.0f);
    // The eight-ball practice opens with the cue ball in hand: leave it where it lies.
    if (scene == "break" && frame == at - 25 && T_BallPosition::IsBall8())
        if (U_HUD* hud = U_HUD::S(); hud && Existing<U_Ball8>() && Existing<U_Ball8>()->m_BallMove_Ball8)
            hud->SetBallMove_Ball8(false);
    if (scene == "break" && frame == at - (timed ? 0 : 20))
        if (U_Cue* cue = Existing<U_Cue>(); cue && U_State::S() && U_State::S()->m_CanShot) {
            // As the power control leaves it: a share of the full stroke, taken by the cue.
            TableControls::Get().SetShotPower(timed ? 1.0f : 0.8f);
            cue->Shot(0);
        }
    if (scene == "popup" && frame == at - 30)
        if (U_Popup_Message* box = U_Popup_Message::S()) box->Show("NOTICE", "DISCONNECTED");
}

// The resident memory of this process, MB (0 where /proc is not there).
double ResidentMB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb / 1024;
}

// Median and 99th percentile of a list of milliseconds.
std::pair<double, double> Percentiles(std::vector<double> ms) {
    if (ms.empty()) return {0, 0};
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    };
    return {at(0.5), at(0.99)};
}

// Where the picture shows the table, its balls and the aiming guide, in pixels from the top
// left, as the game's own camera maths puts them (the tests compare the drawn pixels to it).
std::string SceneReport(int height) {
    std::ostringstream o;
    U_CameraSelector* sel = U_CameraSelector::S();
    eng::Camera* cam = sel ? sel->GetCurrentCamera() : nullptr;
    if (!cam) return "";
    const auto at = [&](eng::Vector3 w) {
        const eng::Vector3 p = cam->WorldToScreenPoint(w);
        return std::make_pair(p.x, static_cast<float>(height) - p.y);
    };
    if (D_MapBox* box = D_MapBox::S()) {
        const auto a = at({-box->m_BoxSize.x / 2, 0, box->m_BoxSize.z / 2});
        const auto b = at({box->m_BoxSize.x / 2, 0, -box->m_BoxSize.z / 2});
        o << ",\"cloth\":[" << std::min(a.first, b.first) << "," << std::min(a.second, b.second) << ","
          << std::max(a.first, b.first) << "," << std::max(a.second, b.second) << "]";
    }
    o << ",\"view\":\"" << (sel->IsTopView() ? "top" : "real") << "\",\"balls\":[";
    bool first = true;
    if (T_BallPosition* rack = Existing<T_BallPosition>())
        for (U_Ball* b : rack->m_Balls) {
            if (!b || !b->gameObject()->activeInHierarchy()) continue;
            const auto p = at(b->transform()->position());
            const float r =
                std::fabs(at(b->transform()->position() + eng::Vector3{0.3f, 0, 0}).first - p.first);
            o << (first ? "" : ",") << "{\"number\":" << b->m_BallNumber << ",\"x\":" << p.first
              << ",\"y\":" << p.second << ",\"r\":" << r << "}";
            first = false;
        }
    o << "]";
    // Every ball object of the world, the rack's or not (a stray one is a fault).
    o << ",\"ballObjects\":[";
    first = true;
    for (U_Ball* b : cam->gameObject()->world().FindObjectsOfType<U_Ball>(true)) {
        o << (first ? "" : ",") << "\"" << b->gameObject()->name() << "\"";
        first = false;
    }
    o << "]";
    // The buttons on the screen with their captions (the tests check that a caption keeps
    // inside its button).
    o << ",\"buttons\":[";
    first = true;
    for (eng::Button* button : cam->gameObject()->world().FindObjectsOfType<eng::Button>()) {
        eng::GameObject* g = button->gameObject();
        auto* face = g->GetComponent<eng::TextureWidget>();
        eng::GameObject* caption = g->Find("label");
        auto* label = caption ? caption->GetComponent<eng::Label>() : nullptr;
        if (!face || !label || !face->enabled() || !g->activeInHierarchy() || label->text().empty()) continue;
        const eng::UIRoot* root = nullptr;
        for (eng::GameObject* up = g; up && !root; up = up->parent())
            root = up->GetComponent<eng::UIRoot>();
        eng::Camera* ui = root ? const_cast<eng::UIRoot*>(root)->uiCamera() : nullptr;
        if (!ui) continue;
        const auto corners = face->worldCorners();
        const eng::Vector3 a = ui->WorldToScreenPoint(corners[0]), b = ui->WorldToScreenPoint(corners[2]);
        o << (first ? "" : ",") << "{\"name\":\"" << g->name() << "\",\"rect\":[" << std::min(a.x, b.x) << ","
          << static_cast<float>(height) - std::max(a.y, b.y) << "," << std::max(a.x, b.x) << ","
          << static_cast<float>(height) - std::min(a.y, b.y) << "]}";
        first = false;
    }
    o << "]";
    if (U_BallHitPoint* g = U_BallHitPoint::S(); g && g->m_TopLine.IsActive()) {
        const auto a = at(g->m_TopLine.m_Start), b = at(g->m_TopLine.m_End);
        o << ",\"aim\":[" << a.first << "," << a.second << "," << b.first << "," << b.second << "]";
    }
    return o.str();
}

} // namespace

int RunClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"billiards: the game, on the practice table of a discipline.", "billiards"};
    ClientArgs a;
    app.add_option("--table", a.table, "three-cushion, four-ball or eight-ball")
        ->check(CLI::IsMember({"three-cushion", "four-ball", "eight-ball"}));
    app.add_option("--screenshot", a.screenshot, "render headless and write the last frame to this PNG file");
    app.add_option("--frames", a.frames, "frames to run before the screenshot (1/60 s each)")
        ->check(CLI::Range(1, 100000));
    app.add_option("--size", a.size, "window or picture size, WxH");
    app.add_option("--lang", a.lang, "language of the texts: en, ko or ja")
        ->check(CLI::IsMember({"en", "ko", "ja"}));
    app.add_option("--scene", a.scene, "what the screenshot shows: table, aim, break or popup")
        ->check(CLI::IsMember({"table", "aim", "break", "popup"}));
    app.add_flag("!--no-vsync", a.vsync, "draw as fast as possible instead of at the display's rate");
    app.add_flag("--timing", a.timing,
                 "with --screenshot: time the frames from the stroke (frame 130) on and print the figures");
    app.add_flag(
        "!--no-draw", a.draw,
        "with --timing: run the game without drawing (its CPU time per frame); no picture is written");
    app.footer("\nKeys: 1, 2, 3 switch the table; C the camera; M mutes; Escape is the back key.\n"
               "Exit status: 0 done, 1 no window, GL, font or picture file, 2 bad arguments.\n");
    std::string help, error;
    if (std::optional<int> status = eng::ParseCommandLine(app, args, help, error)) {
        if (*status == 0)
            out << help;
        else
            err << "billiards: " << error << "\n";
        return *status;
    }
    int width = 0, height = 0;
    if (!ParseSize(a.size, width, height)) {
        err << "billiards: --size wants WxH (64 to 8192 each), not " << a.size
            << "\n(see billiards --help)\n";
        return eng::kBadCommandLine;
    }
    const bool shot = a.screenshot.has_value();
    // A screenshot never touches the player's settings.
    std::optional<ScratchSettingsDir> scratch;
    if (shot) {
        scratch.emplace();
        if (scratch->path().empty()) {
            err << "billiards: " << scratch->error() << "\n";
            return 1;
        }
        // With no display, SDL's offscreen driver renders through EGL (Mesa's llvmpipe here).
        if (!eng::SdlWindow::HasDisplay() && !std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    const auto started = std::chrono::steady_clock::now();
    if (a.timing && (!shot || a.frames <= 130)) {
        err << "billiards: --timing wants --screenshot and more than 130 --frames\n(see billiards --help)\n";
        return eng::kBadCommandLine;
    }

    std::string why;
    auto window = eng::SdlWindow::Open(
        {.title = "Billiards", .width = width, .height = height, .hidden = shot, .vsync = a.vsync && !shot},
        why);
    if (!window) {
        err << "billiards: " << why << "\n";
        return 1;
    }
    eng::GLRenderer renderer;
    if (!renderer.Init(why)) {
        err << "billiards: " << why << "\n";
        return 1;
    }
    eng::FontLibrary fonts;
    if (!fonts.Init(why)) {
        err << "billiards: " << why << "\n";
        return 1;
    }
    eng::UITextureLibrary pictures;
    TableDressing::AddPictures(pictures);
    // The HUD's pictures in one atlas page: one texture, one batch for the buttons and the tray.
    pictures.Pack();
    pictures.SetResolver([](std::string_view name) -> std::shared_ptr<eng::Texture> {
        if (auto ball = TableDressing::BallPicture(name)) return ball;
        // Flags by country code in any atlas ("Flags/kr"): Debian's flag pictures; the
        // "_United Nations" picture (drawn here: Debian's set has none) for no code or an unknown one.
        const size_t slash = name.rfind('/');
        std::string code(slash == std::string_view::npos ? name : name.substr(slash + 1));
        for (char& c : code)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool flag = code == "_united nations" ||
                          (code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
                           std::isalpha(static_cast<unsigned char>(code[1])));
        if (!flag) return nullptr;
        if (code.size() == 2)
            if (auto t = eng::ReadPng("/usr/share/flags/countries/16x11/" + code + ".png")) return t;
        auto un = eng::Texture::MakeImage("_United Nations", 32, 22, 0x4B92DBFFu);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 32; ++x) {
                const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 10.5f;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d < 7 && (d > 5.5f || d < 2.5f || std::fabs(dx) < 0.6f || std::fabs(dy) < 0.6f))
                    un->SetPixel(x, y, 255, 255, 255);
            }
        return un;
    });
    eng::UIPainter painter(renderer, fonts, pictures);
    TableDressing view;

    auto game = std::make_unique<Game>(PracticeOf(a.table));
    bool languageSet = a.lang.empty();

    eng::World* drawn = nullptr;
    bool firstFrame = true;
    double firstFrameMs = 0;
    const auto install = [&](eng::World& world) {
        if (!a.draw) return;
        world.SetRenderHook([&, w = &world] {
            if (window->paused() && !shot) return;
            view.Sync(*w);
            const int dw = window->drawableWidth(), dh = window->drawableHeight();
            renderer.RenderWorld(*w, dw, dh, [](const eng::Camera& c) {
                return c.gameObject()->parent() && c.gameObject()->parent()->GetComponent<eng::UIRoot>();
            });
            painter.Paint(*w, dw, dh);
            renderer.EndFrame();
            if (firstFrame && Existing<T_BallPosition>() && !Existing<T_BallPosition>()->m_Balls.empty() &&
                painter.stats().glyphs > 0) {
                // The first frame with the table, its balls and the HUD's text all drawn.
                firstFrame = false;
                renderer.Finish();
                firstFrameMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                        .count();
            }
        });
        drawn = &world;
    };
    install(*game->world);

    if (shot) {
        const int at = a.timing ? 130 : a.frames;
        std::vector<double> frameMs;
        double cpuStart = 0;
        for (int f = 0; f < a.frames; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            if (f == at) cpuStart = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
            window->PumpEvents(*game->world);
            if (!languageSet && Existing<DS_Localization>()) {
                Existing<DS_Localization>()->Select(LanguageName(a.lang));
                languageSet = true;
            }
            SetUpScene(a.scene, f, at, a.timing);
            game->world->Step(1.0f / 60);
            if (a.timing && f >= at) {
                if (a.draw) renderer.Finish();
                frameMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        }
        if (a.timing) {
            const double cpu = static_cast<double>(std::clock()) / CLOCKS_PER_SEC - cpuStart;
            const auto [p50, p99] = Percentiles(frameMs);
            out << "{\"timing\":\"" << a.scene << "\",\"table\":\"" << a.table
                << "\",\"draw\":" << (a.draw ? "true" : "false") << ",\"frames\":" << frameMs.size()
                << ",\"frame_ms_median\":" << p50 << ",\"frame_ms_p99\":" << p99 << ",\"cpu_ms_per_frame\":"
                << cpu * 1000 / static_cast<double>(std::max<size_t>(1, frameMs.size()))
                << ",\"first_frame_ms\":" << firstFrameMs << ",\"resident_mb\":" << ResidentMB() << "}\n";
        }
        const auto pixels = renderer.ReadPixels(window->drawableWidth(), window->drawableHeight());
        if (a.draw &&
            !eng::WritePng(*a.screenshot, window->drawableWidth(), window->drawableHeight(), pixels, why)) {
            err << "billiards: " << why << "\n";
            return 1;
        }
        out << "{\"screenshot\":\"" << *a.screenshot << "\",\"width\":" << window->drawableWidth()
            << ",\"height\":" << window->drawableHeight() << ",\"renderer\":\"" << renderer.Describe()
            << "\",\"glyphs\":" << painter.stats().glyphs
            << ",\"missingGlyphs\":" << painter.stats().missingGlyphs
            << ",\"widgets\":" << painter.stats().widgets << SceneReport(window->drawableHeight()) << "}\n";
        game.reset();
        return 0;
    }

    auto last = std::chrono::steady_clock::now();
    for (;;) {
        eng::World& world = *game->world;
        if (!window->PumpEvents(world)) break;
        if (window->TakeContextLost()) {
            renderer.ContextLost();
            if (!renderer.Init(why)) {
                err << "billiards: " << why << "\n";
                return 1;
            }
            view.RedrawReflection();
        }
        const auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (game->sound) game->sound->Pause(window->paused());
        if (window->paused()) {
            // Hidden or minimised: no frames, no game time, no sound.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        dt = std::clamp(dt, 0.0f, 0.1f);
        if (!languageSet && Existing<DS_Localization>()) {
            Existing<DS_Localization>()->Select(LanguageName(a.lang));
            languageSet = true;
        }
        // Keys of the desktop build.
        eng::InputState& in = world.input();
        std::optional<std::string> next;
        if (in.GetKeyDown(eng::KeyCode::Alpha1)) next = "three-cushion";
        if (in.GetKeyDown(eng::KeyCode::Alpha2)) next = "four-ball";
        if (in.GetKeyDown(eng::KeyCode::Alpha3)) next = "eight-ball";
        if (in.GetKeyDown(eng::KeyCode::C))
            if (U_CameraSelector* cam = U_CameraSelector::S()) cam->Toggle();
        if (in.GetKeyDown(eng::KeyCode::M) && DS_Sound::HasInstance())
            DS_Sound::S()->SetMute(!DS_Sound::S()->m_Mute);
        if (next && *next != a.table) {
            a.table = *next;
            game.reset();
            view = TableDressing();
            game = std::make_unique<Game>(PracticeOf(a.table));
            install(*game->world);
            continue;
        }
        world.Step(dt);
        window->SwapBuffers();
    }
    (void)drawn;
    return 0;
}
