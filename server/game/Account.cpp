#include "server/game/Account.h"

#include "server/game/Rankings.h"

#include "game/online/records/J_AccountMigration.h"
#include "game/online/records/J_AccountMigrationCheck.h"

namespace srv {

bool ValidPictureAddress(std::string_view a) {
    if (a.size() > 512) return false;
    if (a.substr(0, 8) != "https://" && a.substr(0, 7) != "http://") return false;
    for (char c : a)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool AccountRequests::Handle(const SessionRef& session, std::int64_t account, MyEventCode code,
                             const svc::Dict& p) {
    const std::uint64_t id = session.Id;
    const std::int64_t now = m_Now();
    const auto types = m_Config.gameTypes;
    switch (code) {
    case MyEventCode::MYINFO:
        Run(id, "MYINFO", [=](AccountStore& store) {
            Answer a;
            a.events.push_back({ToByte(MyEventCode::MYINFO), MyinfoJson(store, account, now, types)});
            return a;
        });
        return true;
    case MyEventCode::RANKING: {
        auto period = p.Integer(1);
        std::int64_t position = p.Integer(2).value_or(0);
        if (!period || *period < 0 || *period > 3 || position < 0) {
            m_Log.Write("request.refused",
                        {{"user", std::string_view(session.UserId)}, {"why", "RANKING: no such period"}});
            return true;
        }
        auto kind = static_cast<RankPeriod>(*period);
        Run(id, "RANKING", [=](AccountStore& store) {
            Answer a;
            a.events.push_back(
                {ToByte(MyEventCode::RANKING), RankingJson(store, kind, position, account, now, types)});
            return a;
        });
        return true;
    }
    case MyEventCode::GET_USERINFO: {
        auto other = p.Integer(1);
        if (!other) return true;
        std::int64_t whom = *other;
        Run(id, "GET_USERINFO", [=](AccountStore& store) {
            Answer a;
            if (auto card = UserinfoJson(store, whom, now, types))
                a.events.push_back({ToByte(MyEventCode::GET_USERINFO), *card});
            return a;
        });
        return true;
    }
    case MyEventCode::USER_PICTURE: {
        const std::string* address = p.String(1);
        if (!address || !ValidPictureAddress(*address)) {
            m_Log.Write("request.refused",
                        {{"user", std::string_view(session.UserId)},
                         {"why", "USER_PICTURE: not an http(s) address of at most 512 bytes"}});
            return true;
        }
        std::string picture = *address;
        Run(id, "USER_PICTURE", [=](AccountStore& store) {
            store.Execute("UPDATE accounts SET picture = ? WHERE idx = ?", {picture, account});
            return Answer{};
        });
        return true;
    }
    case MyEventCode::ACCOUNT_MIGRATION_CHECK:
    case MyEventCode::ACCOUNT_MIGRATION: {
        const std::string* target = p.String(1);
        const std::string* credential = p.String(9);
        bool verified =
            target && IsPlatformId(*target) && m_Verifier.Verify(*target, credential ? *credential : "");
        std::string platformId = target ? *target : "";
        bool fromGuest = !IsPlatformId(session.UserId);
        if (code == MyEventCode::ACCOUNT_MIGRATION_CHECK) {
            Run(id, "ACCOUNT_MIGRATION_CHECK", [=](AccountStore& store) {
                J_AccountMigrationCheck c;
                if (verified) {
                    if (auto other = store.Find(platformId)) {
                        c.Exist = true;
                        c.Nickname = other->Nickname;
                        c.Gold = other->Gold;
                        c.Chalk = other->Chalk;
                        c.WinningPoints = other->WinningPoints;
                    }
                }
                Answer a;
                a.events.push_back({ToByte(MyEventCode::ACCOUNT_MIGRATION_CHECK), c.ToJSON()});
                return a;
            });
            return true;
        }
        Run(
            id, "ACCOUNT_MIGRATION",
            [=](AccountStore& store) {
                J_AccountMigration m;
                if (verified && fromGuest) {
                    StoreTransaction tx(store);
                    // The UNIQUE user id makes a race with a platform sign-in fail instead of merging.
                    if (!store.Find(platformId) &&
                        store.Execute("UPDATE accounts SET user_id = ?, token_hash = '' WHERE idx = ? AND "
                                      "deleted_at = ''",
                                      {platformId, account}) == 1) {
                        tx.Commit();
                        m.Success = true;
                    }
                }
                Answer a;
                a.accountGone = m.Success;
                a.events.push_back({ToByte(MyEventCode::ACCOUNT_MIGRATION), m.ToJSON()});
                return a;
            },
            [this, id](const Answer& a) {
                if (a.accountGone && OnAccountGone) OnAccountGone(id);
            });
        return true;
    }
    case MyEventCode::DELETE_ACCOUNT:
        Run(
            id, "DELETE_ACCOUNT",
            [=](AccountStore& store) {
                store.Execute("UPDATE accounts SET user_id = ?, token_hash = '', nickname = '', nation = '', "
                              "picture = '', deleted_at = ? WHERE idx = ? AND deleted_at = ''",
                              {"deleted:" + std::to_string(account), UtcNowText(), account});
                Answer a;
                a.accountGone = true;
                a.events.push_back({ToByte(MyEventCode::DELETE_ACCOUNT), std::string()});
                return a;
            },
            [this, id](const Answer&) {
                if (OnAccountGone) OnAccountGone(id);
            });
        return true;
    default:
        return false;
    }
}

} // namespace srv
