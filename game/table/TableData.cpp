/*
 * Reads a table description from JSON text into a TableData and accepts it whole or not at all.
 * Load fetches the text by table name and Parse walks through its sections with a Reader, which
 * checks each value and leaves defaults in place for optional keys that are absent. Problems don't
 * stop the walk: the Reader keeps the first, and Parse looks at it once at the end, logs it and
 * returns nothing.
 */
#include "game/table/TableData.h"

#include "engine/core/Log.h"
#include "engine/storage/Assets.h"

#include <nlohmann/json.hpp>

#include <cmath>

using nlohmann::json;

namespace {

// Reads fields of one object, remembering the first problem.
struct Reader {
    std::string where;
    std::string error;

    // An absent optional object is fine and gives null, but a key with the wrong type is an error
    // even when optional. The pointer refers into the parent, so it is valid only as long as the
    // document lives.
    const json* Object(const json& parent, const char* key, bool required) {
        auto it = parent.find(key);
        if (it == parent.end()) {
            if (required) Fail(std::string("missing \"") + key + "\"");
            return nullptr;
        }
        if (!it->is_object()) {
            Fail(std::string("\"") + key + "\" is not an object");
            return nullptr;
        }
        return &*it;
    }
    // An absent key is no error and leaves the default in place, and so does a bad value, which is
    // recorded as well.
    void Number(const json& obj, const char* key, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            Fail(std::string("\"") + key + "\" is not a finite number");
            return;
        }
        out = it->get<float>();
    }
    void Positive(const json& obj, const char* key, float& out) {
        Number(obj, key, out);
        // The check also runs when the key is absent, so a default that isn't above 0 is refused
        // too. Written as a negation, it would catch a NaN as well.
        if (!(out > 0)) Fail(std::string("\"") + key + "\" must be above 0");
    }
    // With exactly = 0 a list of any length is accepted. The values are gathered aside and moved
    // over at the end, so a bad entry can't leave the target half filled.
    void Numbers(const json& obj, const char* key, std::vector<float>& out, size_t exactly = 0) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_array() || (exactly && it->size() != exactly)) {
            Fail(std::string("\"") + key + "\" is not a list" +
                 (exactly ? " of " + std::to_string(exactly) + " numbers" : ""));
            return;
        }
        std::vector<float> v;
        for (const json& e : *it) {
            if (!e.is_number() || !std::isfinite(e.get<double>())) {
                Fail(std::string("\"") + key + "\" holds something that is not a finite number");
                return;
            }
            v.push_back(e.get<float>());
        }
        out = std::move(v);
    }
    void Vector(const json& obj, const char* key, eng::Vector3& out) {
        std::vector<float> v;
        Numbers(obj, key, v, 3);
        // An absent or bad list leaves v empty, and the vector then keeps its default.
        if (v.size() == 3) out = {v[0], v[1], v[2]};
    }
    // Unlike Numbers this fills the target directly, so a bad entry leaves it partly filled; the
    // recorded error then makes Parse drop the whole table.
    void Strings(const json& obj, const char* key, std::vector<std::string>& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_array()) return Fail(std::string("\"") + key + "\" is not a list");
        out.clear();
        for (const json& e : *it) {
            if (!e.is_string()) return Fail(std::string("\"") + key + "\" holds something that is not text");
            out.push_back(e.get<std::string>());
        }
    }
    void Fail(std::string what) {
        // Later problems often follow from the first, so only the first is kept for the log.
        if (error.empty()) error = std::move(what);
    }
};

// Every BALL field by name, so a data file may set any of them.
template <class Fn> void ForEachBallField(BALL_Values& b, Fn&& fn) {
    // Parse uses this one list both to recognise names and to read values. A new BALL field needs
    // a line here, or a data file that sets it is refused as having an unknown field.
    fn("m_IA_Power", b.m_IA_Power);
    fn("m_IA_Spin", b.m_IA_Spin);
    fn("m_IA_CutFollow", b.m_IA_CutFollow);
    fn("m_BallRadius", b.m_BallRadius);
    fn("m_MaxShotPower", b.m_MaxShotPower);
    fn("m_Epsilon", b.m_Epsilon);
    fn("m_VelSleep", b.m_VelSleep);
    fn("m_VelLast", b.m_VelLast);
    fn("m_VelFriction", b.m_VelFriction);
    fn("m_VelFrictionLast", b.m_VelFrictionLast);
    fn("m_VelCushionFriction", b.m_VelCushionFriction);
    fn("m_VelCushionFriction2", b.m_VelCushionFriction2);
    fn("m_RollVel", b.m_RollVel);
    fn("m_RollVelRF", b.m_RollVelRF);
    fn("m_BBFriction", b.m_BBFriction);
    fn("m_SpinFriction", b.m_SpinFriction);
    fn("m_SpinCushionFriction", b.m_SpinCushionFriction);
    fn("m_SpinCushionFriction2", b.m_SpinCushionFriction2);
    fn("m_SpinCushionAngle", b.m_SpinCushionAngle);
    fn("m_SpinCushionAngle2", b.m_SpinCushionAngle2);
    fn("m_SpinVelocity", b.m_SpinVelocity);
    fn("m_SpinVelocity2", b.m_SpinVelocity2);
    fn("m_RollPower", b.m_RollPower);
    fn("m_RollTopFriction", b.m_RollTopFriction);
    fn("m_RollBottomFriction", b.m_RollBottomFriction);
    fn("m_RollAngle", b.m_RollAngle);
    fn("m_RollPowerC", b.m_RollPowerC);
    fn("m_CRollFriction", b.m_CRollFriction);
    fn("m_SpinTrans", b.m_SpinTrans);
    fn("SkipPhysicsPower", b.SkipPhysicsPower);
    fn("SkipPhysicsDistance", b.SkipPhysicsDistance);
}

std::optional<GameType> GameTypeByName(std::string_view name) {
    // Tries each enum value in this range, so a game type numbered above 25 is found only if the
    // bound is raised. Values without a name are skipped, and an empty text therefore matches
    // nothing.
    for (int v = -1; v <= 25; ++v) {
        const auto t = static_cast<GameType>(v);
        const std::string_view n = GameTypeName(t);
        if (!n.empty() && n == name) return t;
    }
    return std::nullopt;
}

} // namespace

// The ranking and practice modes of a discipline share one table. Other game types give an empty
// view, which the caller has to check for before passing it to Load.
std::string_view TableData::TableFor(GameType type) {
    switch (type) {
    case GameType::RANKING_WORLD_LARGE_CUSHION3:
    case GameType::PRACTICE_WORLD_LARGE_CUSHION3:
        return "three-cushion";
    case GameType::RANKING_KOR_MEDIUM_BALL4:
    case GameType::PRACTICE_KOR_MEDIUM_BALL4:
        return "four-ball";
    case GameType::RANKING_BALL8:
    case GameType::PRACTICE_BALL8:
        return "eight-ball";
    default:
        return {};
    }
}

const std::vector<std::string>& TableData::TableNames() {
    static const std::vector<std::string> names{"three-cushion", "four-ball", "eight-ball"};
    return names;
}

std::optional<TableData> TableData::Load(std::string_view name) {
    // "eight-ball" becomes "tables/eight-ball.json". The same path is handed to Parse to head its
    // warnings.
    const std::string path = "tables/" + std::string(name) + ".json";
    const std::optional<std::string> text = eng::Assets::ReadText(path);
    if (!text) return std::nullopt; // reported by the asset reader
    return Parse(*text, path);
}

std::optional<TableData> TableData::Parse(std::string_view text, std::string_view where) {
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next line tests together with a root that isn't an object.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        eng::Log::Warning(std::string(where) + ": not a JSON object");
        return std::nullopt;
    }
    Reader r{std::string(where), {}};
    TableData t;
    // The name is optional, and one that isn't text is passed over without an error, unlike the
    // other fields.
    if (auto it = doc.find("name"); it != doc.end() && it->is_string()) t.m_Name = it->get<std::string>();
    std::vector<std::string> types;
    r.Strings(doc, "gameTypes", types);
    // An unknown type is recorded and the loop goes on, but the table is refused at the end even
    // if its other types are good.
    for (const std::string& n : types) {
        if (auto g = GameTypeByName(n))
            t.m_GameTypes.push_back(*g);
        else
            r.Fail("unknown game type \"" + n + "\"");
    }
    if (const json* m = r.Object(doc, "mapBox", true)) {
        r.Vector(*m, "boxSize", t.m_BoxSize);
        r.Positive(*m, "radius", t.m_Radius);
        r.Positive(*m, "pocketRadius", t.m_PocketRadius);
        r.Vector(*m, "pocketOffset", t.m_PocketOffset);
        r.Number(*m, "centerPocketOffsetZ", t.m_CenterPocketOffsetZ);
        r.Number(*m, "gapX", t.m_GapX);
        r.Number(*m, "gapZ", t.m_GapZ);
        r.Number(*m, "xzFactor", t.m_XZ_Factor);
        r.Number(*m, "xzFactor2", t.m_XZ_Factor2);
        // Tested after reading, so it covers the file's values and the defaults alike. One side of
        // 0 or less is enough to refuse the table.
        if (!(t.m_BoxSize.x > 0 && t.m_BoxSize.y > 0 && t.m_BoxSize.z > 0))
            r.Fail("\"boxSize\" must be above 0");
    }
    r.Numbers(doc, "minVelocityY", t.m_MinVelocityY, 2);
    if (const json* b = r.Object(doc, "ball", false)) {
        // Number overlooks keys it isn't asked for, so a misspelt field such as "m_VelSlep" would
        // quietly leave the default in force. This pass compares each key in the file with the
        // known names first.
        for (auto it = b->begin(); it != b->end(); ++it) {
            bool known = false;
            ForEachBallField(t.m_Ball, [&](const char* key, float&) { known = known || it.key() == key; });
            if (!known) r.Fail("\"ball\" has no field \"" + it.key() + "\"");
        }
        ForEachBallField(t.m_Ball, [&](const char* key, float& value) { r.Number(*b, key, value); });
        // These two are tested after the whole section is read, while the other ball fields only
        // have to be finite numbers.
        if (!(t.m_Ball.m_BallRadius > 0) || !(t.m_Ball.m_MaxShotPower > 0))
            r.Fail("\"ball\": radius and highest speed must be above 0");
    }
    if (const json* b = r.Object(doc, "body", false)) {
        r.Positive(*b, "mass", t.m_Body.mass);
        r.Number(*b, "angularDrag", t.m_Body.angularDrag);
        r.Number(*b, "sleepThreshold", t.m_Body.sleepThreshold);
        r.Number(*b, "bounciness", t.m_Body.bounciness);
    }
    if (const json* g = r.Object(doc, "geometry", true)) {
        Geometry& geo = t.m_Geometry;
        r.Positive(*g, "cushionWidth", geo.cushionWidth);
        r.Positive(*g, "cushionHeight", geo.cushionHeight);
        r.Positive(*g, "railWidth", geo.railWidth);
        r.Positive(*g, "railHeight", geo.railHeight);
        r.Positive(*g, "bedMargin", geo.bedMargin);
        r.Number(*g, "cushionBounciness", geo.cushionBounciness);
        r.Number(*g, "bedBounciness", geo.bedBounciness);
        r.Number(*g, "pocketBounciness", geo.pocketBounciness);
        if (const json* p = r.Object(*g, "pockets", false)) {
            // Filled aside from its own defaults and stored as one piece, so a table without a
            // "pockets" object keeps geo.pockets as it was. The widths are compared strictly: a
            // hole radius of 1 with a mouth of 2 is refused, since 1 * 2 is not more than 2.
            Pockets pk;
            r.Positive(*p, "cornerMouth", pk.cornerMouth);
            r.Positive(*p, "cornerHoleRadius", pk.cornerHoleRadius);
            r.Positive(*p, "sideMouth", pk.sideMouth);
            r.Positive(*p, "sideHoleRadius", pk.sideHoleRadius);
            r.Positive(*p, "jawRadius", pk.jawRadius);
            r.Positive(*p, "depth", pk.depth);
            r.Positive(*p, "wallHeight", pk.wallHeight);
            // The hole's circle passes through the jaw points: it must be wider than the mouth.
            if (pk.cornerHoleRadius * 2 <= pk.cornerMouth || pk.sideHoleRadius * 2 <= pk.sideMouth)
                r.Fail("\"pockets\": a hole must be wider than its mouth");
            geo.pockets = pk;
        }
    }
    if (const json* s = r.Object(doc, "settings", false)) {
        r.Strings(*s, "materials", t.m_Materials);
        std::vector<float> ambient;
        r.Numbers(*s, "ambient", ambient, 4);
        // Needs all four numbers; an absent list leaves the default colour.
        if (ambient.size() == 4) t.m_Ambient = {ambient[0], ambient[1], ambient[2], ambient[3]};
        r.Numbers(*s, "rateScales", t.m_RateScales);
    }
    // The only place where the Reader's error counts. Code added to Parse has to read its fields
    // before this point, or their problems go unnoticed.
    if (!r.error.empty()) {
        eng::Log::Warning(std::string(where) + ": " + r.error);
        return std::nullopt;
    }
    return t;
}
