#pragma once
// The operator's commands, `billiards-server admin …`: maintenance windows, grants, match
// refunds, the ledger audit and an account's card. They open the server's database with the
// same --config/--db/--data-dir as the server, on a connection of their own, beside a running
// server: every change is one Purse transaction (SQLite takes its write lock for it and waits
// for the server's, PostgreSQL locks the rows), so the two never interleave inside a change.
// They do not take the data folder's lock, which belongs to the server.
//
// What the running server sees: money and items at once (the server reads them from the
// database for every request that uses them; the purse display of a signed-in player catches
// up at its next purse change or sign-in); a maintenance window at the next sign-in or
// SERVER_MAINTENANCE request (clients ask every minute or few), without a restart.

#include "server/store/AccountStore.h"

#include <optional>
#include <string>

namespace srv {

// A maintenance window an operator set (the table server_settings), in the record date form
// "yyyy-MM-dd HH:mm:ss" UTC.
struct MaintenanceWindow {
    std::string Start, End, Memo;
};
std::optional<MaintenanceWindow> ReadMaintenanceWindow(AccountStore& store);
// Sets the window, or clears it when `window` is none.
void WriteMaintenanceWindow(AccountStore& store, const std::optional<MaintenanceWindow>& window);

// Runs `billiards-server admin ARGS…` (argv[0] is "admin"); returns the exit status: 0 done,
// 1 the command failed (ledger-check found differences, an unknown account or match, a
// refused change), 2 a bad command line.
int RunAdmin(int argc, const char* const* argv);

} // namespace srv
