#include "game/scenes/TableDressing.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CupCollider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/uidraw/UIPainter.h"
#include "game/shot/U_BallHitPoint.h"
#include "game/shot/U_Cue.h"
#include "game/state/Existing.h"
#include "game/table/T_BallPosition.h"
#include "game/table/U_Ball.h"

#include <algorithm>
#include <cstdio>

using namespace eng;

namespace {

// The look of the tables: a blue cloth for the carom tables, green for pool, dark wood.
const Color kCaromCloth{0.10f, 0.33f, 0.72f, 1};
const Color kPoolCloth{0.06f, 0.44f, 0.22f, 1};
const Color kWoodLight{0.45f, 0.22f, 0.10f, 1};
const Color kWoodDark{0.25f, 0.10f, 0.04f, 1};
constexpr float kCueLength = 14.5f, kCueTip = 0.065f, kCueButt = 0.15f;
// The layer of the table's views (bed, cushions, rails, pockets): all the reflection probe
// draws, so the balls' reflection shows the room and the table, never a ball, the cue or a
// guide line where they stood when the cube was drawn.
constexpr int kTableLayer = 10;
constexpr int kReflectionSize = 128;

std::shared_ptr<Material> Lit(const char* name, Color c, std::shared_ptr<Texture> tex, float gloss,
                              float refl) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = c;
    m->mainTexture = std::move(tex);
    m->glossiness = gloss;
    m->reflectivity = refl;
    return m;
}

std::shared_ptr<Material> Unlit(const char* name, Color c, std::shared_ptr<Texture> tex, int queue) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = c;
    m->mainTexture = std::move(tex);
    m->shader = ShaderKind::Unlit;
    m->transparent = true;
    m->renderQueue = queue;
    return m;
}

GameObject* View(GameObject* parent, const char* name, std::shared_ptr<Mesh> mesh,
                 std::shared_ptr<Material> m, Vector3 at = {}) {
    GameObject* g = parent->world().CreateObject(name, parent);
    g->transform()->SetLocalPosition(at);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material = std::move(m);
    return g;
}

} // namespace

TableDressing::TableDressing() {
    m_Wood = Lit("Wood", Color::white(), ProceduralTextures::Wood(kWoodLight, kWoodDark), 0.45f, 0.04f);
    m_Pocket = Lit("Pocket", {0.02f, 0.02f, 0.02f, 1}, nullptr, 0.1f, 0);
    m_Shadow = Unlit("Shadow", {1, 1, 1, 0.75f}, ProceduralTextures::SoftDisc(), 0);
    m_Line = Unlit("AimLine", {1, 1, 1, 0.85f}, ProceduralTextures::Dash(), 2);
    m_Line->mainTextureScale = {2.5f, 1};
    m_Ghost = Unlit("Ghost", {1, 1, 1, 0.9f}, nullptr, 3);
    m_Cue = Lit("Cue", Color::white(), ProceduralTextures::Cue(), 0.6f, 0.2f);
    m_Sight = Lit("Sight", {0.95f, 0.93f, 0.85f, 1}, nullptr, 0.8f, 0.3f);
    m_ShadowDisc = Mesh::Disc(1, 24);
    m_CueMesh = Mesh::Cylinder(kCueButt, kCueTip, kCueLength, 16, true);
}

BallSkin TableDressing::SkinOf(int number, bool eightBall) {
    BallSkin s;
    if (!eightBall) {
        const int colour = number / 10;
        s.base = colour == 0   ? Color{0.96f, 0.95f, 0.90f, 1}
                 : colour == 1 ? Color{0.98f, 0.80f, 0.10f, 1}
                               : Color{0.82f, 0.06f, 0.06f, 1};
        s.marker = {s.base.r * 0.55f, s.base.g * 0.55f, s.base.b * 0.55f, 1};
        return s;
    }
    static const Color kPool[8] = {{0.98f, 0.78f, 0.06f, 1}, {0.06f, 0.20f, 0.70f, 1},
                                   {0.85f, 0.08f, 0.06f, 1}, {0.36f, 0.10f, 0.52f, 1},
                                   {0.98f, 0.45f, 0.05f, 1}, {0.04f, 0.45f, 0.20f, 1},
                                   {0.50f, 0.08f, 0.08f, 1}, {0.04f, 0.04f, 0.04f, 1}};
    if (number <= 0 || number >= 16) {
        s.base = {0.96f, 0.95f, 0.90f, 1};
        s.marker = {0.8f, 0.1f, 0.1f, 1};
        return s;
    }
    s.number = number;
    if (number <= 8) {
        s.base = kPool[number - 1];
    } else {
        s.base = {0.96f, 0.95f, 0.90f, 1};
        s.stripe = kPool[number - 9];
    }
    return s;
}

void TableDressing::AddPictures(UITextureLibrary& library) {
    // The HUD's ball pictures, every set, so that they go into the atlas with the rest.
    for (int n = 1; n <= 16; ++n) {
        char path[40];
        std::snprintf(path, sizeof path, "Textures/Ball_HUD/Ball_%02d", n);
        library.Add(path, BallPicture(path));
        if (n <= 3) {
            std::snprintf(path, sizeof path, "Textures/Ball_HUD/Carom_%02d", n);
            library.Add(path, BallPicture(path));
        }
    }
    library.Add("ui/white", Texture::MakeImage("white", 4, 4, 0xFFFFFFFFu));
    // A button: a dark translucent rounded box with a light rim.
    auto button = ProceduralTextures::RoundedRect(96, 64, 16);
    for (int y = 0; y < button->height; ++y)
        for (int x = 0; x < button->width; ++x) {
            uint8_t* p = &button->pixels[(static_cast<size_t>(y) * static_cast<size_t>(button->width) +
                                          static_cast<size_t>(x)) *
                                         4];
            const bool rim = x < 3 || y < 3 || x >= button->width - 3 || y >= button->height - 3;
            const float t = static_cast<float>(y) / static_cast<float>(button->height);
            p[0] = rim ? 220 : static_cast<uint8_t>(30 + 30 * (1 - t));
            p[1] = rim ? 230 : static_cast<uint8_t>(50 + 40 * (1 - t));
            p[2] = rim ? 240 : static_cast<uint8_t>(80 + 50 * (1 - t));
            p[3] = static_cast<uint8_t>(p[3] * (rim ? 0.95f : 0.85f));
        }
    library.Add("ui/button", button);
    auto box = ProceduralTextures::RoundedRect(128, 128, 24);
    for (size_t i = 0; i < box->pixels.size(); i += 4) {
        box->pixels[i] = 24, box->pixels[i + 1] = 34, box->pixels[i + 2] = 52;
        box->pixels[i + 3] = static_cast<uint8_t>(box->pixels[i + 3] * 0.96f);
    }
    library.Add("ui/box", box);
}

std::shared_ptr<Texture> TableDressing::BallPicture(std::string_view path) {
    constexpr std::string_view prefix = "Textures/Ball_HUD/";
    if (path.substr(0, prefix.size()) != prefix || path.size() < prefix.size() + 4) return nullptr;
    const std::string_view rest = path.substr(prefix.size());
    const size_t underscore = rest.rfind('_');
    if (underscore == std::string_view::npos || rest.size() - underscore != 3) return nullptr;
    const char a = rest[underscore + 1], b = rest[underscore + 2];
    if (a < '0' || a > '9' || b < '0' || b > '9') return nullptr;
    const int n = (a - '0') * 10 + (b - '0');
    if (rest.substr(0, underscore) == "Ball") {
        if (n < 1 || n > 16) return nullptr;
        return ProceduralTextures::BallPicture(SkinOf(n, true));
    }
    if (n < 1 || n > 3) return nullptr;
    return ProceduralTextures::BallPicture(SkinOf((n - 1) * 10, false));
}

void TableDressing::RedrawReflection() {
    if (Camera* probe = m_Probe.Get(); probe && m_Reflection) probe->RenderToCubemap(m_Reflection, 63);
}

void TableDressing::DressTable(GameObject* table, bool eightBall) {
    const Color cloth = eightBall ? kPoolCloth : kCaromCloth;
    m_Cloth = Lit("Cloth", Color::white(), ProceduralTextures::Cloth(cloth), 0.05f, 0);
    m_Cushion = Lit("Cushion", {0.88f, 0.88f, 0.88f, 1}, m_Cloth->mainTexture, 0.08f, 0);
    for (int i = 0; i < table->transform()->childCount(); ++i) {
        GameObject* part = table->transform()->GetChild(i)->gameObject();
        if (auto* box = part->GetComponent<BoxCollider>()) {
            const bool cushion = part->CompareTag("cushion");
            auto mesh = Mesh::Box(box->size(), cushion ? 0.25f : 0.12f);
            View(part, "View", mesh, cushion ? m_Cushion : m_Wood, box->center());
        } else if (auto* plane = part->GetComponent<PlaneCollider>()) {
            const Vector2 size = plane->size();
            auto bed = Mesh::Plane(size, {size.x / 4, size.y / 4});
            View(part, "View", bed, m_Cloth);
            for (const PlaneCollider::Hole& h : plane->holes())
                View(part, "Hole", Mesh::Disc(h.radius, 32), m_Pocket, {h.center.x, 0.004f, h.center.y});
        } else if (auto* jaw = part->GetComponent<CapsuleCollider>()) {
            View(part, "View", Mesh::Cylinder(jaw->radius(), jaw->radius(), 0.37f, 16, true), m_Cushion);
        } else if (auto* cup = part->GetComponent<CupCollider>()) {
            View(part, "View", Mesh::Cylinder(cup->radius(), cup->radius(), 0.6f, 24, false), m_Pocket,
                 {0, -0.6f, 0});
        }
    }
    for (MeshRenderer* r : table->GetComponentsInChildren<MeshRenderer>(true))
        r->gameObject()->SetLayer(kTableLayer);
}

void TableDressing::Sync(World& world) {
    T_BallPosition* rack = Existing<T_BallPosition>();
    if (!rack) return;
    const bool eightBall = T_BallPosition::IsBall8();
    if (GameObject* table = world.Find("Map/Table"); table && m_Dressed.Get() != table) {
        DressTable(table, eightBall);
        m_Dressed = table;
        // The reflection: one cube from the middle of the table at the balls' height, drawn
        // once (the table does not move).
        const U_Ball* first = rack->m_Balls.empty() ? nullptr : rack->m_Balls.front().Get();
        const float y = first ? first->transform()->position().y : 0.3f;
        GameObject* probeObj = world.CreateObject("ReflectionProbe", table);
        const Vector3 centre = table->transform()->position();
        probeObj->transform()->SetPosition({centre.x, y, centre.z});
        auto* probe = probeObj->AddComponent<Camera>();
        probe->enabled = false; // draws only into the cube, when asked
        probe->clearFlags = CameraClearFlags::Skybox;
        probe->nearClipPlane = 0.02f;
        probe->farClipPlane = 80;
        probe->cullingMask = 1 << kTableLayer;
        m_Reflection = Cubemap::Make("TableReflection", kReflectionSize, TextureFormat::ARGB32, false);
        m_Probe = probe;
        RedrawReflection();
    }
    // Only the rack's balls are drawn (a ball object outside the rack is not in play).
    for (U_Ball* ball : world.FindObjectsOfType<U_Ball>()) {
        if (std::find(rack->m_Balls.begin(), rack->m_Balls.end(), ball) != rack->m_Balls.end()) continue;
        if (Transform* model = ball->m_Ball.Get())
            if (auto* r = model->gameObject()->GetComponent<MeshRenderer>()) r->enabled = false;
        if (GameObject* shadow = ball->m_Shadow.Get())
            for (MeshRenderer* r : shadow->GetComponentsInChildren<MeshRenderer>(true))
                r->enabled = false;
    }
    for (U_Ball* ball : rack->m_Balls) {
        if (!ball) continue;
        Transform* model = ball->m_Ball.Get();
        if (!model) continue;
        const int key = ball->m_BallNumber + (eightBall ? 1000 : 0);
        auto& skin = m_Skins[key];
        if (!skin) skin = ProceduralTextures::Ball(SkinOf(ball->m_BallNumber, eightBall));
        auto* r = model->gameObject()->GetComponent<MeshRenderer>();
        if (!r) {
            r = model->gameObject()->AddComponent<MeshRenderer>();
            float radius = 0.3075f;
            if (auto* sphere = ball->gameObject()->GetComponent<SphereCollider>()) radius = sphere->radius();
            auto& mesh = m_Spheres[radius];
            if (!mesh) mesh = Mesh::Sphere(radius, 40, 20);
            r->mesh = mesh;
            r->material = Lit("Ball", Color::white(), skin, 0.85f, 0.35f);
        }
        if (r->material->GetTexture("_Cube") != m_Reflection) r->material->SetTexture("_Cube", m_Reflection);
        r->enabled = true;
        if (r->material->mainTexture != skin) r->material->mainTexture = skin;
        if (GameObject* shadow = ball->m_Shadow.Get(); shadow && shadow->transform()->childCount() == 0) {
            float radius = 0.3075f;
            if (auto* sphere = ball->gameObject()->GetComponent<SphereCollider>()) radius = sphere->radius();
            // The shadow object lies flat as a picture facing up would (its local y is the
            // table's z); the disc is flat already. It falls away from the key light.
            GameObject* v = View(shadow, "View", m_ShadowDisc, m_Shadow, {0.3f * radius, -0.25f * radius, 0});
            v->transform()->SetLocalRotation(Quaternion::Euler(-90, 0, 0));
            v->transform()->SetLocalScale({radius * 1.8f, radius * 1.8f, radius * 1.8f});
        }
    }
    if (U_Cue* cue = Existing<U_Cue>()) {
        if (Transform* model = cue->m_CueTr.Get()) {
            GameObject* m = model->gameObject();
            Transform* found = m->transform()->Find("CueView");
            GameObject* view = found ? found->gameObject() : View(m, "CueView", m_CueMesh, m_Cue);
            // The cue lies along the aim, its tip a little behind the ball, drawn back with the
            // model when the power is pulled: placed in the cue's frame (the model turns to the
            // ball only when a ball is selected).
            const Quaternion q = cue->transform()->rotation();
            const Vector3 dir = q * Vector3::forward();
            float r = 0.3075f;
            if (U_Ball* target = cue->m_Target.Get())
                if (auto* sphere = target->gameObject()->GetComponent<SphereCollider>()) r = sphere->radius();
            const Vector3 tip = model->position() + dir * (1 - r - 0.05f);
            view->transform()->SetRotation(q * Quaternion::Euler(90, 0, 0));
            view->transform()->SetPosition(tip - dir * kCueLength);
            view->GetComponent<MeshRenderer>()->enabled = cue->m_ShowCue;
        }
    }
    if (U_BallHitPoint* guide = U_BallHitPoint::S()) {
        for (U_BallHitPoint::LINE* line :
             {&guide->m_TopLine, &guide->m_TopLineThis, &guide->m_TopLineOther}) {
            GameObject* g = line->m_Object.Get();
            if (!g) continue;
            auto* lr = g->GetComponent<LineRenderer>();
            if (!lr) {
                lr = g->AddComponent<LineRenderer>();
                lr->material = m_Line;
                lr->width = 0.07f;
            }
            lr->useWorldSpace = line->m_UseWorldSpace;
            lr->SetPositions({line->m_Start + Vector3{0, 0.01f, 0}, line->m_End + Vector3{0, 0.01f, 0}});
        }
        if (Transform* ghost = guide->m_TopPoint.Get();
            ghost && !ghost->gameObject()->GetComponent<MeshRenderer>()) {
            float r = 0.3075f;
            if (U_Ball* w = rack->GetWhiteBall())
                if (auto* sphere = w->gameObject()->GetComponent<SphereCollider>()) r = sphere->radius();
            auto* mr = ghost->gameObject()->AddComponent<MeshRenderer>();
            mr->mesh = Mesh::Ring(r * 0.86f, r, 48);
            mr->material = m_Ghost;
        }
    }
}
