#pragma once
// The one global record of where the player is and what may happen next: the scene, whether a
// practice game or a network match runs, whose turn it is, whether a stroke may be played, and
// the sign-in and server choices. Nearly every part reads its flags; each flag is written at a
// fixed point of the session or the turn (noted beside it). It also owns the session steps that
// cut across the game: loading the table for a game type, selecting the ball to strike, closing
// a turn, the practice undo and restart, the rematch and the sign-out.
//
// Its holder is kept across scene loads; a copy that comes with a reloaded scene marks itself
// m_WillDestroy at creation and does nothing, so the first instance and its flags survive.

#include "engine/rx/Rx.h"
#include "engine/task/Task.h"
#include "game/base/Singletons.h"
#include "game/rules/GameType.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class U_State : public L_SingletonNULL<U_State> {
public:
    using GameType = ::GameType;

    enum class LOGIN : int { GUEST = 0, GOOGLE = 1, iOS = 2 };
    enum class BALL4_THROW : int { NONE = 0, RESET = 1, THROW = 2 };
    enum class GAMEID_TYPE : int {
        GOOGLEPLAY = 0,
        GAMECENTER = 1,
        GUEST = 2,
        TEST_GOOGLEPLAY = 3,
        TEST_GUEST = 4
    };
    enum class ERROR : int {
        NONE = 0,
        HEARTBEAT = 1,
        SEND_LOGIN = 2,
        DISCONNECTED = 3,
        AUTHENTICATION = 4,
        VERSION_CODE = 5,
        SERVER_MAINTENANCE = 6,
    };

    // Answers only the platform layer can give (device and platform-account identifiers). The
    // platform services install them when they come up; until then they answer empty.
    struct PlatformHooks {
        std::function<std::string()> deviceUniqueIdentifier; // the platform's device identifier
        std::function<std::string()> imeiDeviceIdentifier;   // the device-identifier service's
        std::function<std::string()> socialUserId;           // signed-in platform user (Android)
        std::function<std::string()> storedPlayerId;         // stored platform player id (iOS)
        std::function<void()> disconnectPlatform;            // sign the platform services out
        std::function<void()> showLoginButtons;              // the start scene's sign-in buttons
        static PlatformHooks& Get();                         // one set per World
    };

    // Sign-in and server choices.
    bool m_IMEI = false;
    LOGIN m_LoginType = LOGIN::GUEST;
    bool m_DontResetAutoLogin = false;
    ERROR m_ERROR = ERROR::NONE;
    bool m_FirstShowMainmenu = false;
    bool m_OfflineMode = false;
    bool m_GoMasterServer = false;
    bool m_OldVersion = false;
    bool m_ShowInterstialAD = false;

    // Session and turn.
    bool m_NetworkGamePlaying = false; // in, or searching for, a network match
    bool m_MatchStart = false;         // the network match has started
    bool m_MyTurn = true;              // this player is to strike
    bool m_MyWhiteBall = true;         // this player's cue ball is the white one (carom)
    bool m_StrokeReady = false;        // the table is at rest and the next stroke may be prepared
    bool m_CanShot = false;            // a stroke may be played now
    bool m_DontShowShotTimeoutToast = false;
    bool m_RankingMatch = false;
    bool m_SingleGame = false;    // a practice game (also while waiting for an opponent)
    bool m_BallRecReplay = false; // a recorded shot is being replayed
    bool m_BallMove = false;      // carom ball in hand is active
    bool m_FineTune = false;      // fine aiming is on
    bool m_EqualizingInning = false;
    bool m_PenaltyShots = false;
    bool m_oMyTurn = true;          // m_MyTurn as last acted upon
    bool m_ReadyBallReplay = false; // the opponent's shot arrived; its replay is pending or running
    // The turn came over from the other device, whose final table (LAST_BALL_POSITION) is still
    // to come: no stroke until it has, or its snap would stop the stroke in flight.
    bool m_WaitLastBallPosition = false;
    int m_Ball4_Point = 0; // points of the current four-ball run
    int m_MyPoints = 0;    // this player's match score, from the server's last next turn (0 in practice)
    BALL4_THROW m_Ball4_Throw = BALL4_THROW::NONE;
    int m_TurnCount = 0;    // the server's turn number
    int m_CurTurnCount = 0; // m_TurnCount when this player struck
    std::string m_NetMsg;
    GameType m_LastGameType = GameType::NONE;
    int m_DebugDeviceID = 0; // scene value: put before the device id for test sign-ins
    eng::TaskId m_IE_Rematch;

    // Developer switches.
    bool m_AllwaysLookAtBall = false; // the automatic camera views look at the cue ball

    // Properties and queries.
    std::string deviceUniqueIdentifier() const;
    bool LocalServer() const { return m_LocalServer; }
    void LocalServer(bool value);
    static bool IsGameScene();
    static bool IsMainScene();
    static bool IsLogoScene();
    bool IsMyTurn() const { return m_MyTurn && m_MyTurn == m_oMyTurn; }
    bool IsSingleGame() const { return m_SingleGame && !m_NetworkGamePlaying; }
    bool IsNetworkGame() const { return m_NetworkGamePlaying; }
    static std::string GetAutoLogin();
    static void SetAutoLogin(std::string_view LoginType);
    static void RemoveAutoLogin();
    static std::string MakeGameID(GAMEID_TYPE IdType, std::string_view ID);
    static std::string MakeGameIDfromSocialId();
    // Points to win a match of the current game type.
    static int GetWinPoint(bool IsFriendly);

    // Operations.
    void SetDefault();
    void SingleGame();
    void ResetAllVariables();
    void LoadLevel(std::string_view SceneName);
    void LoadMap(GameType Type);
    void SelectBall(bool WhiteBall);
    void ProcNextTurn();
    void Shot(float Angle, eng::Vector2 Spin, float Power, float CutFollow, uint8_t FirstHitBallNumber,
              eng::Vector3 FirstHitNormal, eng::Vector3 FirstHitPoint);
    void RestoreBallPosition();
    void RestartGame();
    void Rematch(bool Join);
    void UserLogout();
    // Whether a sign-out started by UserLogout is still waiting for the connection to go.
    bool IsLoggingOut() const { return !m_Logout.disposed(); }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    eng::Task IE_Rematch(bool Join);
    void CheckBackKey();
    void CheckMaintenance();

    bool m_LocalServer = false;
    eng::rx::Subscription m_Logout;
};
