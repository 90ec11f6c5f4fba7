/*
 * Builds hits as field dictionaries. Each factory sets the type field and its own fields, and
 * leaves optional fields out when they are not given.
 */
#include "radio/app/AnalyticsHit.hpp"

namespace analytics {

Hit Hit::event(std::string category, std::string action, std::optional<std::string> label,
               std::optional<std::int64_t> value) {
    Hit hit;
    hit.fields[field::Type] = "event";
    hit.fields[field::Category] = std::move(category);
    hit.fields[field::Action] = std::move(action);
    if (label) hit.fields[field::Label] = std::move(*label);
    // Numbers are stored as long long values.
    if (value) hit.fields[field::Value] = static_cast<long long>(*value);
    return hit;
}

Hit Hit::timing(std::string category, std::int64_t intervalMs, std::string name,
                std::optional<std::string> label) {
    Hit hit;
    hit.fields[field::Type] = "timing";
    hit.fields[field::Category] = std::move(category);
    hit.fields[field::Interval] = static_cast<long long>(intervalMs);
    hit.fields[field::Name] = std::move(name);
    if (label) hit.fields[field::Label] = std::move(*label);
    return hit;
}

Hit Hit::screenView() {
    Hit hit;
    hit.fields[field::Type] = "screenview";
    return hit;
}

const platform::Value& Hit::operator[](std::string_view key) const {
    auto it = fields.find(key);
    // A missing key reads as the shared null value instead of adding an entry, so a lookup never
    // changes the hit.
    return it == fields.end() ? platform::Value::null() : it->second;
}

std::string Hit::description() const {
    return platform::Value(fields).toJson();
}

} // namespace analytics
