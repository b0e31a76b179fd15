// The per-World registry of the seams: the match link, the table view and the session table.

#include "game/state/MatchLink.h"
#include "game/state/SessionTable.h"
#include "game/state/TableControls.h"
#include "game/state/TableView.h"

#include "engine/core/World.h"

#include <cstdint>
#include <map>

namespace {

// One entry per World, kept while several worlds take turns (two tables in one test); per
// thread, as the current world is, so simulators on several threads share no map.
template <class T> std::map<std::uint64_t, T*>& Installed() {
    static thread_local std::map<std::uint64_t, T*> installed;
    return installed;
}

std::uint64_t CurrentWorld() {
    eng::World* w = eng::World::CurrentOrNull();
    return w ? w->id() : 0;
}

template <class T, class Null> T& Lookup() {
    static thread_local Null null;
    auto& map = Installed<T>();
    auto it = map.find(CurrentWorld());
    return it != map.end() && it->second ? *it->second : null;
}

template <class T> void Put(T* value) {
    if (value)
        Installed<T>()[CurrentWorld()] = value;
    else
        Installed<T>().erase(CurrentWorld());
}

} // namespace

eng::Task NullMatchLink::ConnectToMasterServer(bool) {
    co_return;
}

MatchLink& MatchLink::Get() {
    return Lookup<MatchLink, NullMatchLink>();
}

void MatchLink::Install(MatchLink* Link) {
    Put(Link);
}

TableView& TableView::Get() {
    return Lookup<TableView, NullTableView>();
}

void TableView::Install(TableView* View) {
    Put(View);
}

SessionTable& SessionTable::Get() {
    return Lookup<SessionTable, NullSessionTable>();
}

void SessionTable::Install(SessionTable* Table) {
    Put(Table);
}

TableControls& TableControls::Get() {
    return Lookup<TableControls, NullTableControls>();
}

void TableControls::Install(TableControls* Controls) {
    Put(Controls);
}
