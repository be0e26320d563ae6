#pragma once

// The store's schema, versioned with PRAGMA user_version. Each migration takes the
// database one version up inside a transaction; a database newer than this code is refused
// rather than guessed at.

#include "platform/base/Error.h"

namespace companion {

class SqliteDatabase;

inline constexpr int storeSchemaVersion = 8;

// How a database without a schema (version 0) gets one: the current schema made at once, or
// every migration run in turn (the store's tests check that both leave the same schema).
enum class NewStore { InOneStep, ThroughEveryMigration };

base::Result<void> migrateStoreSchema(SqliteDatabase&, NewStore = NewStore::InOneStep);

} // namespace companion
