#pragma once
// The dictionary/value type that the system passes around: content dictionaries, request
// dictionaries, playback contexts, parsed JSON. A null counts as absent; equality is by content;
// typed reads never throw.
//
// Arrays, dictionaries and bytes are shared between copies and copied only when one of the copies is
// written through mutableArray() or mutableDictionary(): a parsed document is handed to many models
// (every element of a programme keeps the programme's info), and deep copies of it were most of a
// large catalogue's memory. A pointer from mutableArray() or mutableDictionary() is valid until the
// value is next copied or changed.

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A moment in time: seconds since the Unix epoch.
struct Moment {
    double seconds = 0;
    auto operator<=>(const Moment&) const = default;
};

// An opaque shared object carried in a dictionary (a view, a model object). Compared by identity
// unless the object overrides equals().
class Object {
public:
    virtual ~Object() = default;
    virtual bool equals(const Object& other) const { return this == &other; }
};

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;
using Bytes = std::vector<std::uint8_t>;

class Value {
public:
    // The kinds are named like the types they hold (Value::Kind::Array holds an Array).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
    enum class Kind { Null, Bool, Integer, Double, String, Bytes, Moment, Array, Dictionary, Object };
#pragma GCC diagnostic pop

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b)
        : v_(b) {}
    Value(int i)
        : v_(std::int64_t{i}) {}
    Value(long i)
        : v_(std::int64_t{i}) {}
    Value(long long i)
        : v_(std::int64_t{i}) {}
    Value(unsigned i)
        : v_(std::int64_t{i}) {}
    // Sizes and counts; beyond the integer range they become doubles.
    Value(unsigned long i)
        : Value(static_cast<unsigned long long>(i)) {}
    Value(unsigned long long i) {
        if (i <= 0x7fffffffffffffffULL)
            v_ = static_cast<std::int64_t>(i);
        else
            v_ = static_cast<double>(i);
    }
    Value(double d)
        : v_(d) {}
    Value(const char* s)
        : v_(std::string(s)) {}
    Value(std::string s)
        : v_(std::move(s)) {}
    Value(std::string_view s)
        : v_(std::string(s)) {}
    Value(Bytes b)
        : v_(std::make_shared<Bytes>(std::move(b))) {}
    Value(Moment m)
        : v_(m) {}
    Value(Array a)
        : v_(std::make_shared<Array>(std::move(a))) {}
    Value(Dictionary d)
        : v_(std::make_shared<Dictionary>(std::move(d))) {}
    Value(std::shared_ptr<const Object> o)
        : v_(std::move(o)) {}

    Kind kind() const {
        return static_cast<Kind>(v_.index());
    }
    bool isNull() const {
        return kind() == Kind::Null;
    }
    bool isBool() const {
        return kind() == Kind::Bool;
    }
    bool isNumber() const {
        return kind() == Kind::Integer || kind() == Kind::Double;
    }
    bool isString() const {
        return kind() == Kind::String;
    }
    bool isArray() const {
        return kind() == Kind::Array;
    }
    bool isDictionary() const {
        return kind() == Kind::Dictionary;
    }

    // Typed reads. A number reads from numeric text ("42", "4.5") and text reads from a number,
    // as the service documents do; anything else gives nullopt (or the fallback).
    std::optional<std::string> asString() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asDouble() const;
    std::optional<bool> asBool() const; // bool, number (non-zero), "true"/"false"/"1"/"0"
    std::optional<Moment> asMoment() const;
    std::string stringOr(std::string_view fallback = {}) const;
    std::int64_t integerOr(std::int64_t fallback = 0) const;
    double doubleOr(double fallback = 0) const;
    bool boolOr(bool fallback = false) const;

    // Containers: empty ones when the value is of another kind. The mutable ones first give this value
    // its own copy when the container is shared with another value.
    const Array& array() const;
    const Dictionary& dictionary() const;
    Array* mutableArray();           // nullptr when not an array
    Dictionary* mutableDictionary(); // nullptr when not a dictionary
    const Bytes* bytes() const;
    std::shared_ptr<const Object> object() const;

    // Dictionary lookup: a missing key and a null value both give the shared null.
    const Value& operator[](std::string_view key) const;
    bool has(std::string_view key) const; // present and not null
    // Array element: out of range gives the shared null.
    const Value& at(size_t index) const;
    size_t size() const; // elements of an array or dictionary, else 0

    bool operator==(const Value& other) const;

    // JSON in and out. Parsing never throws: malformed text gives nullopt. Nulls in objects are kept
    // as null values (which read as absent). Moments are written as seconds, bytes as base64.
    static std::optional<Value> fromJson(std::string_view text);
    std::string toJson() const;

    static const Value& null();

private:
    // Containers are held through shared pointers for copy-on-write; the order of the alternatives is
    // the order of Kind.
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<const Bytes>,
                 Moment, std::shared_ptr<Array>, std::shared_ptr<Dictionary>, std::shared_ptr<const Object>>
        v_;
};

} // namespace platform
