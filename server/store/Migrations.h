#pragma once
// The schema of both backends as numbered steps. A store records the last step it ran in
// the table schema_version and runs the missing ones, each in its own transaction, when
// it opens; steps are never edited once released, only appended.

#include <string_view>
#include <vector>

namespace srv {

enum class SqlDialect { SQLite, PostgreSQL };

// Step i (from 0) brings the schema to version i + 1.
const std::vector<std::string_view>& MigrationSteps(SqlDialect dialect);

} // namespace srv
