// U_Photon: creation and start-up. The lobby side is in U_Photon_Partial_Lobby.cpp, the match
// side in U_Photon_Partial_Game.cpp.

#include "game/online/U_Photon.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/rx/Rx.h"
#include "engine/storage/Assets.h"
#include "game/menus/NoticeHooks.h"
#include "game/menus/U_Popup_Reconnecting.h"
#include "game/netplay/PhotonMatchLink.h"
#include "game/online/GPhotonManager.h"
#include "game/online/MyEventCode.h"
#include "game/rules/ItemCatalog.h"
#include "game/state/MatchLink.h"
#include "game/state/U_State.h"
#include "game/util/U_IMEI.h"

namespace {

// The items every new account owns and has equipped, from the item catalogue: what the
// player has before the server's inventory arrives, and in offline practice.
J_Inventory CatalogueDefaults() {
    J_Inventory inventory;
    std::optional<std::string> text = eng::Assets::ReadText("items/items.csv");
    if (!text) {
        eng::Log::Warning("U_Photon: no item catalogue; the default inventory is empty");
        return inventory;
    }
    std::string error;
    std::optional<rules::ItemCatalog> catalogue = rules::ItemCatalog::Parse("items.csv", *text, error);
    if (!catalogue) {
        eng::Log::Warning("U_Photon: item catalogue: " + error);
        return inventory;
    }
    for (rules::ItemType type : {rules::ItemType::Cue, rules::ItemType::Chalk, rules::ItemType::Ball}) {
        const rules::ItemInfo& item = catalogue->Default(type);
        inventory.m_Info.push_back(
            {.Name = item.name, .Type = std::string(rules::ItemTypeName(type)), .HowToGet = {}, .Use = true});
    }
    return inventory;
}

// Events reach the receivers through the connection manager, which keeps the calls; they
// hold this weak reference so that a receiver gone first is skipped.
template <class F> GPhotonManager::EventCall Receiver(U_Photon* self, F member) {
    return
        [ref = eng::Ref<U_Photon>(self), member](std::uint8_t code, const svc::Value& content, int sender) {
            if (U_Photon* p = ref.Get(); p && !p->m_WillDestroy) (p->*member)(code, content, sender);
        };
}

} // namespace

U_Photon::U_Photon() : m_CCU_OP{{0, svc::Value(ToByte(MyEventCode::CCU))}} {}
U_Photon::~U_Photon() = default;

void U_Photon::Awake() {
    // A holder loaded again with its scene brings a second copy: it stays inert.
    if (IsDuplicate()) {
        m_WillDestroy = true;
        return;
    }
    GSingleton<U_Photon>::Awake();
    // The table's link to the opponent and the game server, for this World.
    m_Link = std::make_unique<PhotonMatchLink>(*this);
    MatchLink::Install(m_Link.get());
    if (m_Inventory.m_Info.empty()) m_Inventory = CatalogueDefaults();

    NoticeHooks& notices = NoticeHooks::Get();
    notices.clearMaintenanceStart = [] {
        if (U_Photon* p = U_Photon::S()) p->m_ServerMaintenance.StartDate.clear();
    };
    // The connection manager's answers, unless it installed its own.
    if (!notices.isLoggedIn)
        notices.isLoggedIn = [] {
            GPhotonManager* m = GPhotonManager::S();
            return m && m->m_Logined;
        };
    if (!notices.reconnectCount)
        notices.reconnectCount = [] {
            GPhotonManager* m = GPhotonManager::S();
            return m ? m->m_Event_ReconnectingCount : 0;
        };
    // The device identifier a guest signs in with, unless the platform layer gives its own.
    U_State::PlatformHooks& platform = U_State::PlatformHooks::Get();
    if (!platform.deviceUniqueIdentifier)
        platform.deviceUniqueIdentifier = [] { return U_IMEI::GetDeviceUniqueIdentifier(false); };
    if (!platform.imeiDeviceIdentifier)
        platform.imeiDeviceIdentifier = [] { return U_IMEI::GetDeviceUniqueIdentifier(false); };
}

void U_Photon::Start() {
    if (m_WillDestroy) return;
    GPhotonManager* manager = GPhotonManager::S();
    if (!manager) {
        eng::Log::Error("U_Photon: no connection manager on the holder; playing offline");
        return;
    }
    // 1. The heartbeat request, and the service's callbacks.
    manager->m_HeartbeatID = ToByte(MyEventCode::HEARTBEAT);
    manager->AddSendMonoMessageTarget(this);

    // 2. The main menu fetches the player's picture again whenever it is loaded.
    eng::rx::EveryValueChanged([] { return eng::World::Current().ActiveSceneName(); })
        .Subscribe([this](const std::string& scene) {
            if (scene == "main" && !m_WillDestroy) m_PlayerPic.reset();
        })
        .AddTo(this);

    // 3. The lobby side.
    manager->AddEventCall(Receiver(this, &U_Photon::CallbackLobbyEvent));
    m_DefaultInventory = m_Inventory.Clone();
    m_ServerMaintenance.StartDate.clear();
    eng::rx::Interval(5.0f)
        .Where([](int64_t) {
            GPhotonManager* m = GPhotonManager::S();
            return m && m->m_Logined;
        })
        .Subscribe([this](int64_t) { Send_CCU(); })
        .AddTo(this);
    StartCoroutine(IE_ServerMaintenance());

    // 4. The match side.
    manager->AddEventCall(Receiver(this, &U_Photon::CallbackGameEvent));

    // 5. A sign-out noticed in the main menu shows the reconnecting notice.
    StartCoroutine(IE_SignOutWatch());
}

void U_Photon::OnDestroy() {
    if (!m_WillDestroy)
        if (GPhotonManager* manager = GPhotonManager::S()) manager->RemoveSendMonoMessageTarget(this);
    // Only this object's own link goes; a test may have put another in its place.
    if (m_Link && &MatchLink::Get() == m_Link.get()) MatchLink::Install(nullptr);
    GSingleton<U_Photon>::OnDestroy();
}

eng::Task U_Photon::IE_SignOutWatch() {
    // Read once a second; the first reading only sets where the watch starts from.
    bool signedIn = GPhotonManager::S() && GPhotonManager::S()->m_Logined;
    for (;;) {
        co_await eng::WaitForSecondsRealtime(1.0f);
        GPhotonManager* manager = GPhotonManager::S();
        const bool now = manager && manager->m_Logined;
        if (signedIn && !now && U_State::IsMainScene())
            if (U_Popup_Reconnecting* notice = U_Popup_Reconnecting::S()) notice->Show();
        signedIn = now;
    }
}
