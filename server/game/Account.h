#pragma once
// The game server's account and ranking requests: MYINFO, RANKING, GET_USERINFO,
// USER_PICTURE, ACCOUNT_MIGRATION_CHECK, ACCOUNT_MIGRATION and DELETE_ACCOUNT.
//
// Migration moves a guest account to a platform id. Both migration requests carry the
// platform's credential for that id in key 9 (as the sign-in does); only a credential the
// identity verifier accepts lets the check tell anything about the platform id's account
// (without one it answers Exist false and nothing else) and lets the move happen. Only a guest
// account moves, and only to a platform id that has no account yet.
//
// Deletion anonymises the account: its game id, token, nickname, nation and picture are
// cleared and it is marked deleted; its ledger, items and match rows stay (the audit still
// adds up), it leaves the rankings, and the game id may sign in again as a new account.

#include "server/config/ServerConfig.h"
#include "server/game/IdentityVerifier.h"
#include "server/game/Shop.h"

namespace srv {

// A picture address a player may store: http(s), at most 512 bytes, no blanks or controls.
bool ValidPictureAddress(std::string_view address);

class AccountRequests : public StoreRequests {
public:
    AccountRequests(const ServerConfig& config, IdentityVerifier& verifier, StoreWorker& store, EventLog& log,
                    std::function<void(std::function<void()>)> post, std::function<std::int64_t()> now)
        : StoreRequests(store, log, std::move(post)), m_Config(config), m_Verifier(verifier),
          m_Now(std::move(now)) {}

    // Handles the request when its code is one of these; false otherwise.
    bool Handle(const SessionRef& session, std::int64_t accountIdx, MyEventCode code,
                const svc::Dict& parameters);

    // Called on the network thread once an account is deleted or moved to another game id.
    std::function<void(std::uint64_t sessionId)> OnAccountGone;

private:
    const ServerConfig& m_Config;
    IdentityVerifier& m_Verifier;
    std::function<std::int64_t()> m_Now;
};

} // namespace srv
