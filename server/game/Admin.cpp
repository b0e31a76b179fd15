#include "server/game/Admin.h"

#include "server/config/ServerConfig.h"
#include "server/store/Purse.h"

#include "engine/core/CommandLine.h"
#include "game/online/records/RecordDate.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace srv {

std::optional<MaintenanceWindow> ReadMaintenanceWindow(AccountStore& store) {
    MaintenanceWindow w;
    int found = 0;
    for (const auto& r : store.Query("SELECT name, value FROM server_settings WHERE name IN "
                                     "('maintenance_start', 'maintenance_end', 'maintenance_memo')")) {
        if (r.Text(0) == "maintenance_start") w.Start = r.Text(1), ++found;
        if (r.Text(0) == "maintenance_end") w.End = r.Text(1), ++found;
        if (r.Text(0) == "maintenance_memo") w.Memo = r.Text(1);
    }
    if (found < 2 || w.Start.empty() || w.End.empty()) return std::nullopt;
    return w;
}

void WriteMaintenanceWindow(AccountStore& store, const std::optional<MaintenanceWindow>& window) {
    StoreTransaction tx(store);
    store.Execute("DELETE FROM server_settings WHERE name IN ('maintenance_start', 'maintenance_end', "
                  "'maintenance_memo')");
    if (window) {
        const char* sql = "INSERT INTO server_settings (name, value) VALUES (?, ?)";
        store.Execute(sql, {std::string("maintenance_start"), window->Start});
        store.Execute(sql, {std::string("maintenance_end"), window->End});
        store.Execute(sql, {std::string("maintenance_memo"), window->Memo});
    }
    tx.Commit();
}

namespace {

std::string OperatorName() {
    if (const char* u = std::getenv("USER"); u && *u) return u;
    if (const char* l = getlogin(); l && *l) return l;
    return "operator";
}

// The account by database index, or by the game id the player signs in with.
std::optional<std::int64_t> FindAccount(AccountStore& store, const std::string& id) {
    char* end = nullptr;
    long long idx = std::strtoll(id.c_str(), &end, 10);
    if (!id.empty() && end && *end == '\0') {
        if (!store.Query("SELECT idx FROM accounts WHERE idx = ?", {static_cast<std::int64_t>(idx)}).empty())
            return idx;
    }
    if (auto a = store.Find(id)) return a->Idx;
    return std::nullopt;
}

int LedgerCheck(AccountStore& store) {
    auto problems = Purse(store).LedgerCheck();
    auto count = [&](const char* sql) { return store.Query(sql)[0].Int(0); };
    std::int64_t accounts = count("SELECT COUNT(*) FROM accounts");
    std::int64_t rows = count("SELECT COUNT(*) FROM ledger");
    std::int64_t matches = count("SELECT COUNT(*) FROM purse_matches");
    std::int64_t open = count("SELECT COUNT(*) FROM purse_matches WHERE state = 'open'");
    for (const auto& p : problems)
        std::printf("DIFFERENCE %s\n", p.c_str());
    std::printf("ledger-check: %lld accounts, %lld ledger rows, %lld matches (%lld running): %s\n",
                static_cast<long long>(accounts), static_cast<long long>(rows),
                static_cast<long long>(matches), static_cast<long long>(open),
                problems.empty() ? "everything adds up"
                                 : (std::to_string(problems.size()) + " differences").c_str());
    return problems.empty() ? 0 : 1;
}

void PrintAccount(AccountStore& store, std::int64_t idx) {
    auto a = store.Query(
        "SELECT idx, user_id, nickname, nation, gold, chalk, chalk_free, winning_points, created_at, "
        "deleted_at FROM accounts WHERE idx = ?",
        {idx})[0];
    std::printf("account %s  user id %s  nickname %s  nation %s  created %s%s\n", a.Text(0).c_str(),
                a.Text(1).c_str(), a.Text(2).c_str(), a.Text(3).c_str(), a.Text(8).c_str(),
                a.Text(9).empty() ? "" : ("  DELETED " + a.Text(9)).c_str());
    std::printf("purse: %s chips, %s chalk (%s free), %s winning points\n", a.Text(4).c_str(),
                a.Text(5).c_str(), a.Text(6).c_str(), a.Text(7).c_str());
    std::printf("items:\n");
    for (const auto& r :
         store.Query("SELECT item_type, item_name, equipped, acquired_at FROM items_owned WHERE "
                     "account_idx = ? ORDER BY item_type, item_name",
                     {idx}))
        std::printf("  %-5s %-16s %s %s\n", r.Text(0).c_str(), r.Text(1).c_str(),
                    r.Int(2) ? "equipped" : "        ", r.Text(3).c_str());
    auto s = store.Query(
        "SELECT COUNT(*), COALESCE(SUM(won), 0), COALESCE(SUM(points), 0), COALESCE(SUM(innings), 0), "
        "COALESCE(MAX(high_run), 0) FROM match_stats WHERE account_id = ?",
        {idx})[0];
    std::printf("stats: %s matches, %s won, %s points in %s innings, high run %s\n", s.Text(0).c_str(),
                s.Text(1).c_str(), s.Text(2).c_str(), s.Text(3).c_str(), s.Text(4).c_str());
    std::printf("last ledger rows:\n");
    for (const auto& r :
         store.Query("SELECT id, created_at, reason, ref, gold_delta, chalk_delta, chalk_free_delta, "
                     "gold_after, chalk_after, chalk_free_after FROM ledger WHERE account_idx = ? "
                     "ORDER BY id DESC LIMIT 20",
                     {idx}))
        std::printf("  #%s %s %-24s %-20s chips %+lld chalk %+lld free %+lld -> %s/%s/%s\n",
                    r.Text(0).c_str(), r.Text(1).c_str(), r.Text(2).c_str(), r.Text(3).c_str(),
                    static_cast<long long>(r.Int(4)), static_cast<long long>(r.Int(5)),
                    static_cast<long long>(r.Int(6)), r.Text(7).c_str(), r.Text(8).c_str(),
                    r.Text(9).c_str());
}

} // namespace

int RunAdmin(int argc, const char* const* argv) {
    CLI::App app("Operator commands on the server's database; they work beside a running server.",
                 "billiards-server admin");
    app.require_subcommand(1);
    app.fallthrough(); // the database options may come after the command too
    std::optional<std::string> configFile, dataDir, db;
    app.add_option("--config", configFile, "the server's JSON configuration");
    app.add_option("--data-dir", dataDir, "the server's data folder");
    app.add_option("--db", db, "sqlite:PATH or a postgresql:// URL (default: SQLite in the data folder)")
        ->type_name("SETTING");

    auto* maintenance =
        app.add_subcommand("maintenance", "set the maintenance window (or --off), taken up by the "
                                          "running server at its next sign-in or maintenance poll");
    std::string from, to, memo;
    bool off = false;
    maintenance->add_option("--from", from, "start, \"yyyy-MM-dd HH:mm:ss\" UTC");
    maintenance->add_option("--to", to, "end, \"yyyy-MM-dd HH:mm:ss\" UTC");
    maintenance->add_option("--memo", memo, "the note players see");
    maintenance->add_flag("--off", off, "clear the window");

    auto* grant =
        app.add_subcommand("grant", "give (or with a negative amount take) chips or chalk, with a ledger "
                                    "row naming the operator");
    std::string account, reason;
    std::int64_t chips = 0, chalk = 0, freeChalk = 0;
    grant->add_option("--account", account, "database index or game id")->required();
    grant->add_option("--chips", chips, "chips");
    grant->add_option("--chalk", chalk, "bought chalk");
    grant->add_option("--free-chalk", freeChalk, "free chalk");
    grant->add_option("--reason", reason, "why (kept in the ledger)")->required();

    auto* refund =
        app.add_subcommand("refund", "return both entry fees of a match that has neither prize nor refund");
    std::string match;
    refund->add_option("--match", match, "the match id")->required();
    refund->add_option("--reason", reason, "why (kept in the ledger)");

    app.add_subcommand("ledger-check", "audit: balances against the ledger, items against purchases, matches "
                                       "against fees and prizes; exit 1 with the differences");

    auto* card = app.add_subcommand("account", "an account's purse, items, stats and last ledger rows");
    card->add_option("--id", account, "database index or game id")->required();

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (auto status = eng::ParseCommandLine(app, args, std::cout, std::cerr)) return *status;

    // The same settings as the server: file, environment, then the options here.
    std::vector<std::string> serverArgs = {"billiards-server"};
    if (configFile) serverArgs.insert(serverArgs.end(), {"--config", *configFile});
    if (dataDir) serverArgs.insert(serverArgs.end(), {"--data-dir", *dataDir});
    if (db) serverArgs.insert(serverArgs.end(), {"--db", *db});
    std::vector<const char*> cargs;
    for (const auto& a : serverArgs)
        cargs.push_back(a.c_str());
    std::string error;
    auto config = LoadServerConfig(static_cast<int>(cargs.size()), cargs.data(), error);
    if (!config) {
        std::fprintf(stderr, "billiards-server admin: %s\n", error.c_str());
        return 2;
    }
    try {
        auto store = OpenAccountStore(config->database, config->dataDir);
        std::string who = "operator:" + OperatorName();
        if (maintenance->parsed()) {
            if (off) {
                WriteMaintenanceWindow(*store, std::nullopt);
                std::printf("maintenance window cleared\n");
                return 0;
            }
            auto start = RecordDate::Parse(from), end = RecordDate::Parse(to);
            if (!start || !end || !(*start < *end)) {
                std::fprintf(stderr,
                             "billiards-server admin maintenance: --from and --to must be dates "
                             "\"yyyy-MM-dd HH:mm:ss\" (UTC), the end after the start (or use --off)\n");
                return 2;
            }
            WriteMaintenanceWindow(*store, MaintenanceWindow{start->ToString(), end->ToString(), memo});
            std::printf("maintenance from %s to %s (UTC)\n", start->ToString().c_str(),
                        end->ToString().c_str());
            return 0;
        }
        if (grant->parsed()) {
            auto idx = FindAccount(*store, account);
            if (!idx) {
                std::fprintf(stderr, "billiards-server admin grant: no account %s\n", account.c_str());
                return 1;
            }
            auto after =
                Purse(*store).Change(*idx, {chips, chalk + freeChalk, freeChalk}, "grant: " + reason, who);
            if (!after) {
                std::fprintf(stderr,
                             "billiards-server admin grant: refused, a balance would go below zero\n");
                return 1;
            }
            std::printf("account %lld: %lld chips, %lld chalk (%lld free)\n", static_cast<long long>(*idx),
                        static_cast<long long>(after->Gold), static_cast<long long>(after->Chalk),
                        static_cast<long long>(after->ChalkFree));
            return 0;
        }
        if (refund->parsed()) {
            Purse purse(*store);
            auto stake = purse.FindStake(match);
            if (!stake) {
                std::fprintf(stderr, "billiards-server admin refund: no match %s\n", match.c_str());
                return 1;
            }
            if (!purse.RefundEntryFees(match, who + (reason.empty() ? "" : ": " + reason))) {
                std::fprintf(stderr, "billiards-server admin refund: match %s is settled already (%s)\n",
                             match.c_str(), stake->State.c_str());
                return 1;
            }
            std::printf("match %s: both entry fees returned\n", match.c_str());
            return 0;
        }
        if (card->parsed()) {
            auto idx = FindAccount(*store, account);
            if (!idx) {
                std::fprintf(stderr, "billiards-server admin account: no account %s\n", account.c_str());
                return 1;
            }
            PrintAccount(*store, *idx);
            return 0;
        }
        return LedgerCheck(*store);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "billiards-server admin: %s\n", e.what());
        return 1;
    }
}

} // namespace srv
