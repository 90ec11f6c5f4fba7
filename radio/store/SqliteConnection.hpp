#pragma once
// Thin RAII wrapper over one SQLite connection and its prepared statements. Values are always bound
// to "?" places, never pasted into statement text. Not thread-safe: the owner serialises access.

#include "platform/Value.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One bound parameter: SQL NULL, text, a blob or a floating-point number.
using SqliteParam = std::variant<std::nullptr_t, std::string_view, const platform::Bytes*, double>;

// One column of a result row.
struct SqliteColumn {
    bool isNull = true;
    double number = 0;
    platform::Bytes bytes;
};

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens (creating when missing) the file; false and a log line on failure.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Runs a statement to completion; true when it succeeded.
    bool execute(std::string_view sql, const std::vector<SqliteParam>& params = {});
    // Runs a query and returns the columns of its first row; nullopt when there is no row or on error.
    std::optional<std::vector<SqliteColumn>> firstRow(std::string_view sql,
                                                      const std::vector<SqliteParam>& params);

private:
    sqlite3_stmt* prepare(std::string_view sql, const std::vector<SqliteParam>& params);
    sqlite3* db_ = nullptr;
};
