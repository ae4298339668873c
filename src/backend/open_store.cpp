// Chooses the store a --db value names.
#include "backend/postgres_store.h"
#include "backend/sqlite_store.h"

namespace Backend {

std::unique_ptr<Store> OpenStore(const std::string& location, MissingDatabase missing) {
    if (location.starts_with("postgresql://") || location.starts_with("postgres://")) {
        return std::make_unique<PostgresStore>(location);
    }
    return std::make_unique<SqliteStore>(location, missing);
}

}  // namespace Backend
