/*
 * The lookups return references either to the shared null or into the given value, so the results
 * live only as long as the input. The typed reads build on valueIfNotNull and change only the kind
 * check.
 */
#include "radio/onair/NSDictionaryNotNull.hpp"

using platform::Value;

const Value& NSDictionaryNotNull::valueIfNotNull(const Value& dict, std::string_view key) {
    // A list or a scalar in place of an object reads as absent instead of failing.
    if (!dict.isDictionary()) return Value::null();
    return dict[key];
}

const Value& NSDictionaryNotNull::arrayIfNotNull(const Value& dict, std::string_view key) {
    const Value& v = valueIfNotNull(dict, key);
    return v.isArray() ? v : Value::null();
}

const Value& NSDictionaryNotNull::dictionaryIfNotNull(const Value& dict, std::string_view key) {
    const Value& v = valueIfNotNull(dict, key);
    return v.isDictionary() ? v : Value::null();
}

std::string NSDictionaryNotNull::textIfNotNull(const Value& dict, std::string_view key) {
    const Value& v = valueIfNotNull(dict, key);
    // Numbers become text through stringOr; lists and objects give empty text.
    if (!v.isString() && !v.isNumber()) return {};
    return v.stringOr();
}
