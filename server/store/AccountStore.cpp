#include "server/store/AccountStore.h"

#include <cassert>
#include <string>

namespace srv {

namespace {

std::string SavepointName(std::size_t level) {
    return "tx_level_" + std::to_string(level);
}

} // namespace

void AccountStore::Begin() {
    if (m_Marks.empty()) {
        BeginOutermost();
    } else {
        if (!TransactionUsable())
            throw StoreError(std::string(Backend()) + ": the transaction was ended by an earlier error");
        TransactionStatement(("SAVEPOINT " + SavepointName(m_Marks.size())).c_str());
    }
    m_Marks.push_back(m_AfterCommit.size());
}

void AccountStore::Commit() {
    assert(!m_Marks.empty() && "Commit without Begin");
    if (!TransactionUsable())
        throw StoreError(std::string(Backend()) + ": the transaction was ended by an earlier error");
    if (m_Marks.size() > 1) {
        // The savepoint is kept rather than released: RELEASE would cost a round trip to the
        // database per level, and a kept one changes nothing (the next savepoint of this level
        // takes the same name, and ROLLBACK TO finds the newest; the outermost COMMIT or
        // ROLLBACK ends them all).
        m_Marks.pop_back();
        return;
    }
    // A COMMIT that fails leaves the level open: the caller's Rollback ends it.
    TransactionStatement("COMMIT");
    m_Marks.pop_back();
    auto after = std::move(m_AfterCommit);
    m_AfterCommit.clear();
    for (auto& f : after)
        f();
}

void AccountStore::Rollback() noexcept {
    if (m_Marks.empty()) return;
    const std::size_t mark = m_Marks.back();
    try {
        if (m_Marks.size() == 1) {
            TransactionStatement("ROLLBACK");
        } else {
            // PostgreSQL accepts ROLLBACK TO in a failed transaction and so recovers from the
            // error; where the database ended the transaction itself the savepoint is gone and
            // the statement fails.
            std::string name = SavepointName(m_Marks.size() - 1);
            TransactionStatement(("ROLLBACK TO SAVEPOINT " + name).c_str());
            TransactionStatement(("RELEASE SAVEPOINT " + name).c_str());
        }
    } catch (...) {
        // Nothing more to do here: the outer levels find the transaction unusable and fail.
    }
    m_Marks.pop_back();
    m_AfterCommit.resize(mark);
}

void AccountStore::AfterCommit(std::function<void()> f) {
    if (m_Marks.empty())
        f();
    else
        m_AfterCommit.push_back(std::move(f));
}

} // namespace srv
