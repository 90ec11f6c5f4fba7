#pragma once
// Response header fields in arrival order; names compare case-insensitively.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    void add(std::string name, std::string value);
    // Parses one raw header line ("Name: value\r\n"); lines without a colon are ignored.
    void addLine(std::string_view line);
    void clear() { fields_.clear(); }

    // The first field of that name.
    std::optional<std::string> get(std::string_view name) const;
    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }

private:
    std::vector<Field> fields_;
};

} // namespace net
