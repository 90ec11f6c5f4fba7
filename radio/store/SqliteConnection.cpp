/*
 * Wraps one SQLite connection handle. open and close manage the handle, and prepare compiles a
 * statement and binds its parameters in order. execute and firstRow run the prepared statement and
 * finalize it through StatementGuard. Without an open handle every query fails at prepare, which
 * callers see as false or nullopt. The connection is opened without SQLite's own mutex, so callers
 * must serialise its use, as RNPersistentDataCache does with its lock.
 */
#include "radio/store/SqliteConnection.hpp"

#include "platform/Log.hpp"

#include <sqlite3.h>

namespace {

// Finalizes the statement when the scope ends, whatever path leaves it.
struct StatementGuard {
    sqlite3_stmt* stmt;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

} // namespace

SqliteConnection::~SqliteConnection() {
    close();
}

bool SqliteConnection::open(const std::string& path) {
    // Reopening drops any previous handle first, so one object never holds two.
    close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        platform::logf("SQLite: cannot open %s: %s", path.c_str(),
                       db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // sqlite3_open_v2 may return a handle even when it fails, so it is closed here after its
        // message has been logged.
        sqlite3_close(db);
        return false;
    }
    // Another process (a second instance) may hold the file briefly.
    sqlite3_busy_timeout(db, 2000);
    db_ = db;
    return true;
}

void SqliteConnection::close() {
    if (db_) {
        // The v2 close defers the actual close until any statements still open are finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

sqlite3_stmt* SqliteConnection::prepare(std::string_view sql, const std::vector<SqliteParam>& params) {
    if (!db_) return nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        platform::logf("SQLite: %s", sqlite3_errmsg(db_));
        return nullptr;
    }
    // SQLite numbers parameters from 1, taken in the order the vector gives them.
    int index = 1;
    for (const auto& param : params) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(param)) {
            rc = sqlite3_bind_null(stmt, index);
        } else if (const auto* text = std::get_if<std::string_view>(&param)) {
            // SQLITE_TRANSIENT makes SQLite copy the text and the blob, so the caller's data need
            // not outlive the call.
            rc = sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto* blob = std::get_if<const platform::Bytes*>(&param)) {
            // An empty blob still binds as a (zero-length) blob, not as NULL.
            static const std::uint8_t empty = 0;
            // The length of 0 means the static byte is never read; it only keeps the pointer
            // non-null.
            const void* data = (*blob)->empty() ? &empty : (*blob)->data();
            rc = sqlite3_bind_blob64(stmt, index, data, (*blob)->size(), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_double(stmt, index, std::get<double>(param));
        }
        if (rc != SQLITE_OK) {
            platform::logf("SQLite: bind %d: %s", index, sqlite3_errmsg(db_));
            // No guard owns the statement yet, so a failed bind finalizes it here.
            sqlite3_finalize(stmt);
            return nullptr;
        }
        ++index;
    }
    return stmt;
}

bool SqliteConnection::execute(std::string_view sql, const std::vector<SqliteParam>& params) {
    sqlite3_stmt* stmt = prepare(sql, params);
    if (!stmt) return false;
    StatementGuard guard{stmt};
    int rc;
    // Result rows are stepped over and dropped, so a query that returns rows still succeeds once
    // it reaches SQLITE_DONE.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        platform::logf("SQLite: %s", sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

std::optional<std::vector<SqliteColumn>> SqliteConnection::firstRow(std::string_view sql,
                                                                    const std::vector<SqliteParam>& params) {
    sqlite3_stmt* stmt = prepare(sql, params);
    if (!stmt) return std::nullopt;
    StatementGuard guard{stmt};
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        // No row at all is not logged; the caller gets nullopt either way and cannot tell it from
        // an error.
        if (rc != SQLITE_DONE) platform::logf("SQLite: %s", sqlite3_errmsg(db_));
        return std::nullopt;
    }
    std::vector<SqliteColumn> row(static_cast<size_t>(sqlite3_column_count(stmt)));
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        auto& column = row[static_cast<size_t>(i)];
        const int type = sqlite3_column_type(stmt, i);
        column.isNull = type == SQLITE_NULL;
        if (column.isNull) continue;
        // Each non-null column is read both as a number and as bytes; a text column gives its
        // numeric conversion and its text bytes, and the caller uses the one it needs.
        column.number = sqlite3_column_double(stmt, i);
        // The pointer is fetched before the byte count, the order SQLite requires for the size to
        // match the returned form.
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
        const int size = sqlite3_column_bytes(stmt, i);
        if (data && size > 0) column.bytes.assign(data, data + size);
    }
    return row;
}
