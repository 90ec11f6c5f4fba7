/*
 * Checks Value, a variant holding null, integers, doubles, booleans, text, bytes, moments, arrays,
 * dictionaries or shared Objects. Typed reads convert between kinds and return an empty optional,
 * or a given fallback, when no conversion applies. Copies share their containers until one is
 * written through mutableArray or mutableDictionary, which then copies only the written path.
 * fromJson rejects any malformed, cut-off or too deeply nested text, and toJson writes keys in
 * sorted order, bytes as base64 and non-finite numbers and Objects as null.
 */
#include "platform/Value.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace platform;

namespace {

// An Object whose equality is by id, so two separately made Things with equal ids compare equal
// inside Values.
struct Thing : Object {
    explicit Thing(int i)
        : id(i) {}
    int id;
    bool equals(const Object& other) const override {
        auto* o = dynamic_cast<const Thing*>(&other);
        return o && o->id == id;
    }
};

} // namespace

// Expected result of each typed read for one value; an empty optional means that read must give
// nothing.
struct TypedReadCase {
    const char* name;
    Value value;
    std::optional<std::string> string;
    std::optional<std::int64_t> integer;
    std::optional<double> number;
    std::optional<bool> boolean;
};

// Names the case in failure messages instead of dumping its bytes.
[[maybe_unused]] static void PrintTo(const TypedReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ValueTypedReads : public ::testing::TestWithParam<TypedReadCase> {};

TEST_P(ValueTypedReads, ReadAsTheDocumentsDoAndNeverThrow) {
    const auto& c = GetParam();
    // Numbers become text without the locale's decimal comma: 3.0 gives "3", 0.1 gives "0.1";
    // null, booleans, NaN, arrays and moments give no text.
    EXPECT_EQ(c.value.asString(), c.string);
    // Integer reads drop the fraction (4.5 and "4.5" give 4, 0.1 gives 0) and trim spaces (" 17 "
    // gives 17); "4,5", "12abc", "" and "1e300" give nothing.
    EXPECT_EQ(c.value.asInteger(), c.integer);
    EXPECT_EQ(c.value.asDouble(), c.number);
    // Nonzero numbers read true and zero false; text reads as a flag only for "true", "FALSE" or
    // "1", so "42" gives nothing.
    EXPECT_EQ(c.value.asBool(), c.boolean);
}

// The test main runs under a locale with a decimal comma: none of these may follow it.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueTypedReads,
    ::testing::Values(TypedReadCase{"null", Value(), {}, {}, {}, {}},
                      TypedReadCase{"integer", Value(42), "42", 42, 42.0, true},
                      TypedReadCase{"negative", Value(-7), "-7", -7, -7.0, true},
                      TypedReadCase{"zero", Value(0), "0", 0, 0.0, false},
                      TypedReadCase{"double", Value(4.5), "4.5", 4, 4.5, true},
                      TypedReadCase{"wholeDouble", Value(3.0), "3", 3, 3.0, true},
                      TypedReadCase{"smallDouble", Value(0.1), "0.1", 0, 0.1, true},
                      TypedReadCase{"numericText", Value("42"), "42", 42, 42.0, {}},
                      TypedReadCase{"decimalText", Value("4.5"), "4.5", 4, 4.5, {}},
                      TypedReadCase{"paddedText", Value(" 17 "), " 17 ", 17, 17.0, {}},
                      TypedReadCase{"commaText", Value("4,5"), "4,5", {}, {}, {}},
                      TypedReadCase{"trailingJunk", Value("12abc"), "12abc", {}, {}, {}},
                      TypedReadCase{"emptyText", Value(""), "", {}, {}, {}},
                      TypedReadCase{"trueText", Value("true"), "true", {}, {}, true},
                      TypedReadCase{"falseText", Value("FALSE"), "FALSE", {}, {}, false},
                      TypedReadCase{"oneText", Value("1"), "1", 1, 1.0, true},
                      TypedReadCase{"hugeText", Value("1e300"), "1e300", {}, 1e300, {}},
                      TypedReadCase{"boolTrue", Value(true), {}, {}, {}, true},
                      TypedReadCase{"nan", Value(std::numeric_limits<double>::quiet_NaN()), {}, {}, {}, {}},
                      TypedReadCase{"array", Value(Array{1, 2}), {}, {}, {}, {}},
                      TypedReadCase{"moment", Value(Moment{5}), {}, {}, {}, {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A size of 3 stays an Integer, while the largest unsigned long long exceeds the signed 64-bit
// range and becomes a Double.
TEST(Value, SizesAreIntegersUntilTheyDoNotFit) {
    const std::vector<int> three(3);
    EXPECT_EQ(Value(three.size()).kind(), Value::Kind::Integer);
    EXPECT_EQ(Value(three.size()).integerOr(), 3);
    EXPECT_EQ(Value(std::numeric_limits<unsigned long long>::max()).kind(), Value::Kind::Double);
}

// Fallbacks apply when the read fails: "abc" gives -1, null gives "x" and true. A number also
// reads as a Moment of that value; date text does not.
TEST(Value, FallbacksAndMoments) {
    EXPECT_EQ(Value().stringOr("x"), "x");
    EXPECT_EQ(Value("abc").integerOr(-1), -1);
    EXPECT_EQ(Value("2.5").doubleOr(0), 2.5);
    EXPECT_TRUE(Value().boolOr(true));
    EXPECT_EQ(Value(Moment{12.5}).asMoment(), Moment{12.5});
    EXPECT_EQ(Value(1700000000).asMoment(), Moment{1700000000});
    EXPECT_FALSE(Value("2024-01-01").asMoment());
}

// has() treats a null entry like a missing key, and both read as null through [], yet size() still
// counts the null entry, giving 3.
TEST(Value, NullCountsAsAbsentInDictionaries) {
    Value v(Dictionary{{"title", "News"}, {"gone", nullptr}, {"n", 3}});
    EXPECT_TRUE(v.has("title"));
    EXPECT_FALSE(v.has("gone"));
    EXPECT_FALSE(v.has("missing"));
    EXPECT_TRUE(v["gone"].isNull());
    EXPECT_TRUE(v["missing"].isNull());
    EXPECT_EQ(v["n"].integerOr(), 3);
    EXPECT_EQ(v.size(), 3u);
    // Lookups on values of another kind give null and empty containers, never a crash.
    EXPECT_TRUE(Value(5)["x"].isNull());
    EXPECT_TRUE(Value("s").at(0).isNull());
    EXPECT_TRUE(Value(Array{1}).at(1).isNull());
    EXPECT_TRUE(Value(5).array().empty());
    EXPECT_TRUE(Value(5).dictionary().empty());
    EXPECT_EQ(Value(5).mutableArray(), nullptr);
    EXPECT_EQ(Value(5).bytes(), nullptr);
}

TEST(Value, MutableContainersChangeTheValue) {
    Value v(Dictionary{});
    (*v.mutableDictionary())["a"] = Value(Array{});
    // list shares the array with v, so the push copies it for list alone; only assigning list back
    // makes "x" visible in v.
    Value list = v["a"];
    list.mutableArray()->push_back("x");
    (*v.mutableDictionary())["a"] = list;
    EXPECT_EQ(v["a"].at(0).stringOr(), "x");
}

// Equal addresses prove copies share storage; after a nested write through the copy, only the
// dictionary and "list" are duplicated, and "bytes" stays shared.
TEST(Value, CopiesShareContainersUntilOneIsWritten) {
    const Value original(Dictionary{{"list", Array{1, 2}}, {"n", 1}, {"bytes", Bytes{7}}});
    Value copy = original;
    EXPECT_EQ(&copy.dictionary(), &original.dictionary());
    EXPECT_EQ(&copy["list"].array(), &original["list"].array());
    EXPECT_EQ(copy["bytes"].bytes(), original["bytes"].bytes());

    // A write through the copy, nested too, leaves the original as it was.
    (*copy.mutableDictionary())["list"].mutableArray()->push_back(3);
    (*copy.mutableDictionary())["n"] = 2;
    EXPECT_EQ(original, Value(Dictionary{{"list", Array{1, 2}}, {"n", 1}, {"bytes", Bytes{7}}}));
    EXPECT_EQ(copy, Value(Dictionary{{"list", Array{1, 2, 3}}, {"n", 2}, {"bytes", Bytes{7}}}));
    // What was not written is still shared.
    EXPECT_EQ(copy["bytes"].bytes(), original["bytes"].bytes());

    // The only owner writes in place.
    Value alone(Array{1});
    // With a single owner, mutableArray hands out the same array, so the address is unchanged
    // after the push.
    const Array* before = &alone.array();
    alone.mutableArray()->push_back(2);
    EXPECT_EQ(&alone.array(), before);
    EXPECT_EQ(alone, Value(Array{1, 2}));
}

TEST(Value, EqualityIsByContent) {
    EXPECT_EQ(Value(Dictionary{{"a", Array{1, "x"}}}), Value(Dictionary{{"a", Array{1, "x"}}}));
    EXPECT_NE(Value(Dictionary{{"a", 1}}), Value(Dictionary{{"a", 2}}));
    // Integers and doubles compare by numeric value, but text and booleans never equal a number;
    // plain Objects compare by pointer, Things by id.
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_EQ(Value(), Value(nullptr));
    EXPECT_EQ(Value(Bytes{1, 2}), Value(Bytes{1, 2}));
    EXPECT_EQ(Value(std::make_shared<Thing>(1)), Value(std::make_shared<Thing>(1)));
    EXPECT_NE(Value(std::make_shared<Thing>(1)), Value(std::make_shared<Thing>(2)));
    auto plain = std::make_shared<Object>();
    EXPECT_EQ(Value(plain), Value(plain));
    EXPECT_NE(Value(plain), Value(std::make_shared<Object>()));
    EXPECT_EQ(Value(plain).object(), plain);
}

TEST(Value, JsonReadsEveryKind) {
    auto v = Value::fromJson(
        R"({"s":"Ærlig talt \u00e6","i":-12,"big":18446744073709551615,"d":2.5,"b":false,"n":null,"a":[1,[2]],"o":{"k":"v"}})");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["s"].stringOr(), "Ærlig talt æ");
    EXPECT_EQ((*v)["i"].kind(), Value::Kind::Integer);
    EXPECT_EQ((*v)["i"].integerOr(), -12);
    // 18446744073709551615 exceeds the signed 64-bit range, so it is read as a Double.
    EXPECT_EQ((*v)["big"].kind(), Value::Kind::Double);
    EXPECT_EQ((*v)["d"].doubleOr(), 2.5);
    EXPECT_EQ((*v)["b"].asBool(), false);
    EXPECT_EQ((*v)["n"].kind(), Value::Kind::Null);
    // The null member parses as Kind::Null yet has() reports it absent.
    EXPECT_FALSE(v->has("n"));
    EXPECT_EQ((*v)["a"].at(1).at(0).integerOr(), 2);
    EXPECT_EQ((*v)["o"]["k"].stringOr(), "v");
}

TEST(Value, MalformedJsonGivesNothing) {
    // Empty text, an unclosed brace, a missing value, a trailing comma, a partial literal, text
    // after the value, an invalid UTF-8 byte and single quotes must all fail.
    for (const std::string text : {"", "{", "{\"a\":}", "[1,]", "nul", "{\"a\":1} x", "\"\xff\"", "{'a':1}"})
        EXPECT_FALSE(Value::fromJson(text)) << text;
    // Deep nesting is refused, not a stack overflow.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // 100000 levels must be refused without exhausting the stack, while 100 levels still parse.
    EXPECT_FALSE(Value::fromJson(deep));
    EXPECT_TRUE(Value::fromJson(std::string(100, '[') + std::string(100, ']')));
}

TEST(Value, JsonDepthLimitAndRepeatedKeys) {
    const auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += "1";
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // The limit is 256 levels for arrays and objects alike: 256 parses, 257 fails. The lambda
    // wraps a 1 in depth copies of open and close.
    EXPECT_TRUE(Value::fromJson(nested(256, "[", "]")));
    EXPECT_FALSE(Value::fromJson(nested(257, "[", "]")));
    EXPECT_TRUE(Value::fromJson(nested(256, "{\"k\":", "}")));
    EXPECT_FALSE(Value::fromJson(nested(257, "{\"k\":", "}")));

    // The last of a repeated key wins, whatever the kinds involved.
    auto v = Value::fromJson(R"({"a":{"x":1},"b":2,"a":[3],"b":null})");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, Value(Dictionary{{"a", Array{3}}, {"b", nullptr}}));
    EXPECT_EQ((*v)["b"].kind(), Value::Kind::Null);
}

TEST(Value, JsonCutOffOrSpoiledAnywhereGivesNothing) {
    const std::string text = R"({"a":[1,-2,{"b":null,"c":"d\u00e6"}],"e":{"f":[true,2.5e3]}})";
    ASSERT_TRUE(Value::fromJson(text));
    // Every proper prefix of the valid text must fail. The spoiled cases are a partial literal,
    // 1e400 overflowing a double, the invalid sequence \xc3\x28, a missing comma and an extra
    // closing bracket.
    for (size_t length = 0; length < text.size(); ++length)
        EXPECT_FALSE(Value::fromJson(text.substr(0, length))) << text.substr(0, length);
    for (const std::string bad : {R"({"a":[1,-2,{"b":nul}]})", R"({"a":[1,{"b":1e400}]})",
                                  "{\"a\":[\"ok\",\"\xc3\x28\"]}", R"({"a":[1 2]})", R"([1,2]])"})
        EXPECT_FALSE(Value::fromJson(bad)) << bad;
}

TEST(Value, JsonWritesAndReadsBack) {
    const Value original(
        Dictionary{{"name", "P3 \"Pop\""}, {"n", 7}, {"x", 0.25}, {"list", Array{true, nullptr}}});
    const auto text = original.toJson();
    // Keys come out sorted (list, n, name, x), embedded quotes are escaped, and reading the text
    // back gives an equal Value.
    EXPECT_EQ(text, R"({"list":[true,null],"n":7,"name":"P3 \"Pop\"","x":0.25})");
    EXPECT_EQ(Value::fromJson(text), original);

    // Bytes are written as base64 text, so 'h','i','!',0xff become "aGkh/w=="; a Moment writes as
    // its number.
    EXPECT_EQ(Value(Bytes{'h', 'i', '!', 0xff}).toJson(), "\"aGkh/w==\"");
    EXPECT_EQ(Value(Moment{1.5}).toJson(), "1.5");
    EXPECT_EQ(Value(std::numeric_limits<double>::infinity()).toJson(), "null");
    EXPECT_EQ(Value(std::make_shared<Object>()).toJson(), "null");
    // Broken UTF-8 in a string is replaced, not thrown about.
    EXPECT_EQ(Value(std::string("a\xff")).toJson(), "\"a\xef\xbf\xbd\"");
}
