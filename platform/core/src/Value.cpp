/*
 * Implements Value's conversions, container access, equality and JSON reading and writing. The as*
 * accessors convert loosely between kinds: numbers and numeric strings convert both ways, the
 * strings "true"/"false"/"1"/"0" read as booleans, and a failed conversion gives nullopt, which
 * the *Or helpers replace with a fallback. Arrays and dictionaries are held through shared_ptr and
 * shared between copies until a mutable accessor gives one its own copy. fromJson builds a Value
 * from parser events with a nesting limit. toJson converts back through nlohmann: bytes become
 * base64 text, moments become seconds, and non-finite doubles and objects become null.
 */
#include "platform/Value.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

using Json = nlohmann::json;

// Deeper documents are refused rather than risking the stack on conversion and destruction.
constexpr int MaxJsonDepth = 256;

// Strips ASCII space, tab, CR and LF from both ends; the result views the same characters, so it
// must not outlive the text.
std::string_view trimmed(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Locale-independent, whole text only ("4.5", "-3", "1e3"; not "4,5" or "12abc").
std::optional<double> parseDouble(std::string_view text) {
    text = trimmed(text);
    // One leading '+' is dropped because from_chars rejects it: "+4.5" gives 4.5, while "++4" and
    // "+ 4" still fail.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double d = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // Rejects partial parses and non-finite results: "12abc" stops early, "inf" parses to infinity
    // and is refused, and "1e400" is out of range.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t i = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
    // "1.5" stops at the '.', so end does not reach the end of the text and this gives nullopt.
    // Values past the int64 range fail with result_out_of_range.
    if (ec == std::errc() && end == text.data() + text.size()) return i;
    return std::nullopt;
}

std::optional<std::int64_t> truncatedInteger(double d) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return std::nullopt;
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(d);
}

// Shortest text that reads back as the same double: 2.5 gives "2.5" and 100.0 gives "100". Callers
// pass only finite values.
std::string formatDouble(double d) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    if (ec != std::errc()) return {};
    return std::string(buffer, end);
}

// Folds only ASCII A-Z, so it suits the fixed words "true" and "false".
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Padded base64 with the standard alphabet: every 3 bytes become 4 characters. With 4 bytes, one
// full group gives 4 characters and the leftover byte gives 2 more plus "==", 8 in all, which
// matches the reserve (4+2)/3*4.
std::string base64(const Bytes& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, so sizes below 3 do not wrap around.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
        out += Base64Alphabet[n >> 18 & 63];
        out += Base64Alphabet[n >> 12 & 63];
        out += Base64Alphabet[n >> 6 & 63];
        out += Base64Alphabet[n & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned n = unsigned(bytes[i]) << 16;
        out += Base64Alphabet[n >> 18 & 63];
        out += Base64Alphabet[n >> 12 & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned n = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8;
        out += Base64Alphabet[n >> 18 & 63];
        out += Base64Alphabet[n >> 12 & 63];
        out += Base64Alphabet[n >> 6 & 63];
        out += '=';
    }
    return out;
}

// Builds the tree straight from the parser's events, so that no intermediate nlohmann document is
// made and then copied. nlohmann drives this from its own stack, not by recursion, so refusing to open
// a container beyond MaxJsonDepth is all the protection a hostile document needs.
class ValueBuilder {
public:
    bool null() { return put(Value()); }
    bool boolean(bool b) { return put(Value(b)); }
    // Integers that fit int64 arrive here; larger unsigned ones take number_unsigned.
    bool number_integer(Json::number_integer_t i) { return put(Value(static_cast<long long>(i))); }
    // Beyond the integer range an unsigned becomes a double (Value's own rule for sizes).
    bool number_unsigned(Json::number_unsigned_t u) { return put(Value(static_cast<unsigned long long>(u))); }
    // The number's original text is ignored; only its parsed value is kept.
    bool number_float(Json::number_float_t d, const Json::string_t&) { return put(Value(d)); }
    // Moves the parser's string into the Value instead of copying it.
    bool string(Json::string_t& s) { return put(Value(std::move(s))); }
    bool binary(Json::binary_t& b) { return put(Value(Bytes(b.begin(), b.end()))); }

    bool start_object(std::size_t) { return open(true); }
    // The key waits in the innermost frame until the next value's put moves it into the
    // dictionary.
    bool key(Json::string_t& k) {
        frames_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }

    // Returning false stops the parse, so sax_parse returns false and fromJson gives nullopt.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // Empty when the parse stopped before a complete top-level value was finished.
    std::optional<Value> result() { return std::move(result_); }

private:
    // One frame per open container; only the array or the dictionary is used, as isObject says.
    struct Frame {
        bool isObject = false;
        Array array;
        Dictionary dictionary;
        std::string key;
    };

    bool open(bool isObject) {
        // With 256 containers already open, the 257th start is refused and the whole parse fails.
        if (frames_.size() >= std::size_t{MaxJsonDepth}) return false;
        frames_.emplace_back().isObject = isObject;
        return true;
    }

    bool close() {
        Frame& frame = frames_.back();
        // The value is built before pop_back because popping destroys the frame it is moved from.
        Value v = frame.isObject ? Value(std::move(frame.dictionary)) : Value(std::move(frame.array));
        frames_.pop_back();
        // The finished container goes into its parent like any scalar, or becomes the result at
        // top level.
        return put(std::move(v));
    }

    bool put(Value v) {
        // No open frame means this value is the whole document, which may be a scalar such as 42.
        if (frames_.empty()) {
            result_ = std::move(v);
            return true;
        }
        Frame& frame = frames_.back();
        if (frame.isObject)
            // A repeated key keeps its last value.
            frame.dictionary.insert_or_assign(std::move(frame.key), std::move(v));
        else
            frame.array.push_back(std::move(v));
        return true;
    }

    std::vector<Frame> frames_;
    std::optional<Value> result_;
};

// Past MaxJsonDepth this writes null instead of recursing further, since a Value built in code can
// nest deeper than a parsed one. The top level is depth 0.
Json toJsonValue(const Value& v, int depth) {
    if (depth > MaxJsonDepth) return nullptr;
    switch (v.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Object:
        // Objects have no JSON form and are written as null, like Null.
        return nullptr;
    case Value::Kind::Bool:
        return *v.asBool();
    case Value::Kind::Integer:
        return *v.asInteger();
    case Value::Kind::Double: {
        const double d = *v.asDouble();
        if (!std::isfinite(d)) return nullptr;
        return d;
    }
    case Value::Kind::String:
        return *v.asString();
    case Value::Kind::Bytes:
        // Written as a base64 string, so fromJson reads it back as a String, not Bytes.
        return base64(*v.bytes());
    case Value::Kind::Moment:
        // Written as a plain number of seconds, so fromJson reads it back as a number, not a
        // Moment.
        return v.asMoment()->seconds;
    case Value::Kind::Array: {
        Json array = Json::array();
        for (const auto& element : v.array())
            array.push_back(toJsonValue(element, depth + 1));
        return array;
    }
    case Value::Kind::Dictionary: {
        Json object = Json::object();
        for (const auto& [key, element] : v.dictionary())
            object[key] = toJsonValue(element, depth + 1);
        return object;
    }
    }
    return nullptr;
}

} // namespace

std::optional<std::string> Value::asString() const {
    switch (kind()) {
    case Kind::String:
        return std::get<std::string>(v_);
    case Kind::Integer:
        // Integers print in decimal: 42 gives "42".
        return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Double: {
        const double d = std::get<double>(v_);
        // NaN and infinities have no text form, so asString gives nullopt for them.
        if (!std::isfinite(d)) return std::nullopt;
        return formatDouble(d);
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> Value::asInteger() const {
    switch (kind()) {
    case Kind::Integer:
        return std::get<std::int64_t>(v_);
    case Kind::Double:
        // Truncated toward zero: 3.7 gives 3; a double outside the int64 range gives nullopt.
        return truncatedInteger(std::get<double>(v_));
    case Kind::String: {
        const auto& s = std::get<std::string>(v_);
        // An exact integer parse comes first. "12.9" and "1e3" fail it and go through parseDouble,
        // giving 12 and 1000; "9223372036854775808" fails both ways and gives nullopt.
        if (auto i = parseInteger(s)) return i;
        if (auto d = parseDouble(s)) return truncatedInteger(*d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> Value::asDouble() const {
    switch (kind()) {
    case Kind::Integer:
        // Integers above 2^53 in magnitude are rounded to the nearest double.
        return double(std::get<std::int64_t>(v_));
    case Kind::Double: {
        const double d = std::get<double>(v_);
        // Infinities pass through unchanged, unlike in asString.
        if (std::isnan(d)) return std::nullopt; // not a number to read
        return d;
    }
    case Kind::String:
        return parseDouble(std::get<std::string>(v_));
    default:
        return std::nullopt;
    }
}

std::optional<bool> Value::asBool() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_);
    case Kind::Integer:
        // Any nonzero integer is true.
        return std::get<std::int64_t>(v_) != 0;
    case Kind::Double:
        if (std::isnan(std::get<double>(v_))) return std::nullopt;
        return std::get<double>(v_) != 0;
    case Kind::String: {
        const auto s = trimmed(std::get<std::string>(v_));
        // The string is trimmed first, so " TRUE\n" is true; any other text, such as "yes", gives
        // nullopt.
        if (equalsIgnoringCase(s, "true") || s == "1") return true;
        if (equalsIgnoringCase(s, "false") || s == "0") return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<Moment> Value::asMoment() const {
    switch (kind()) {
    case Kind::Moment:
        return std::get<Moment>(v_);
    case Kind::Integer:
        // An integer is read as whole seconds; strings never convert to a Moment.
        return Moment{double(std::get<std::int64_t>(v_))};
    case Kind::Double: {
        const double d = std::get<double>(v_);
        if (!std::isfinite(d)) return std::nullopt;
        return Moment{d};
    }
    default:
        return std::nullopt;
    }
}

std::string Value::stringOr(std::string_view fallback) const {
    auto s = asString();
    return s ? std::move(*s) : std::string(fallback);
}

std::int64_t Value::integerOr(std::int64_t fallback) const {
    return asInteger().value_or(fallback);
}
double Value::doubleOr(double fallback) const {
    return asDouble().value_or(fallback);
}
bool Value::boolOr(bool fallback) const {
    return asBool().value_or(fallback);
}

namespace {

// The container of a value, given its own copy first when another value shares it.
template <typename Container> Container* unshared(std::shared_ptr<Container>& shared) {
    // A count of one cannot rise meanwhile: only a copy of this very value could raise it.
    if (shared.use_count() > 1) shared = std::make_shared<Container>(*shared);
    return shared.get();
}

} // namespace

const Array& Value::array() const {
    // Other kinds get a static empty container, so the reference stays valid after the call.
    static const Array empty;
    return isArray() ? *std::get<std::shared_ptr<Array>>(v_) : empty;
}

const Dictionary& Value::dictionary() const {
    static const Dictionary empty;
    return isDictionary() ? *std::get<std::shared_ptr<Dictionary>>(v_) : empty;
}

Array* Value::mutableArray() {
    // Gives null for any other kind; writes through the pointer change only this value, not its
    // copies.
    return isArray() ? unshared(std::get<std::shared_ptr<Array>>(v_)) : nullptr;
}
Dictionary* Value::mutableDictionary() {
    return isDictionary() ? unshared(std::get<std::shared_ptr<Dictionary>>(v_)) : nullptr;
}

const Bytes* Value::bytes() const {
    // The bytes are const and shared as they are, so no copy on write is needed.
    return kind() == Kind::Bytes ? std::get<std::shared_ptr<const Bytes>>(v_).get() : nullptr;
}

std::shared_ptr<const Object> Value::object() const {
    return kind() == Kind::Object ? std::get<std::shared_ptr<const Object>>(v_) : nullptr;
}

const Value& Value::operator[](std::string_view key) const {
    // A missing key and a non-dictionary both give the shared null, so the reference is always
    // safe to keep.
    if (!isDictionary()) return null();
    const auto& d = dictionary();
    const auto it = d.find(key);
    return it == d.end() ? null() : it->second;
}

bool Value::has(std::string_view key) const {
    // A key present with an explicit null value counts as absent.
    return !(*this)[key].isNull();
}

const Value& Value::at(size_t index) const {
    const auto& a = array();
    // A non-array gives an empty array(), so any index there gives null too.
    return index < a.size() ? a[index] : null();
}

size_t Value::size() const {
    if (isArray()) return array().size();
    if (isDictionary()) return dictionary().size();
    return 0;
}

bool Value::operator==(const Value& other) const {
    // Numbers compare by value whatever their representation (1 == 1.0).
    if (isNumber() && other.isNumber()) {
        if (kind() == Kind::Integer && other.kind() == Kind::Integer)
            return std::get<std::int64_t>(v_) == std::get<std::int64_t>(other.v_);
        // An integer compared with a double is compared as a double.
        return *asDouble() == *other.asDouble();
    }
    if (kind() != other.kind()) return false;
    if (kind() == Kind::Object) {
        const auto& a = std::get<std::shared_ptr<const Object>>(v_);
        const auto& b = std::get<std::shared_ptr<const Object>>(other.v_);
        // A null object pointer equals only another null pointer.
        if (!a || !b) return a == b;
        // The same pointer is equal without calling equals; different pointers defer to the
        // object's own comparison.
        return a == b || a->equals(*b);
    }
    // Shared containers are equal without a look inside.
    switch (kind()) {
    case Kind::Bytes: {
        const auto& a = std::get<std::shared_ptr<const Bytes>>(v_);
        const auto& b = std::get<std::shared_ptr<const Bytes>>(other.v_);
        return a == b || *a == *b;
    }
    case Kind::Array:
        return std::get<std::shared_ptr<Array>>(v_) == std::get<std::shared_ptr<Array>>(other.v_) ||
               array() == other.array();
    case Kind::Dictionary:
        return std::get<std::shared_ptr<Dictionary>>(v_) == std::get<std::shared_ptr<Dictionary>>(other.v_) ||
               dictionary() == other.dictionary();
    default:
        // Null, Bool, String and Moment compare through the variant directly.
        return v_ == other.v_;
    }
}

std::optional<Value> Value::fromJson(std::string_view text) {
    ValueBuilder builder;
    try {
        // The builder takes each event as it comes, and its false return for a parse error or a
        // nesting limit makes sax_parse return false.
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    return builder.result();
}

std::string Value::toJson() const {
    // Invalid UTF-8 in a string is replaced rather than thrown about.
    return toJsonValue(*this, 0).dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Value& Value::null() {
    // One shared null, which lookups return by reference when nothing is found.
    static const Value shared;
    return shared;
}

} // namespace platform
