// The programs' own definitions of the FFmpeg functions the media code calls: each goes to the
// codec module's function (loading the module first when needed), or fails as the library fails
// when the module cannot be loaded. Compiled with hidden visibility, so that no library, FFmpeg's
// own included, ever binds to these in place of FFmpeg's.

#include "CodecLoader.hpp"

#include <cerrno>
#include <tuple>
#include <type_traits>

// A function type taken apart drops the header's attributes (allocation sizes, unused results): the
// definitions below only pass the call on.
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace {

template <typename Function> struct Signature;
template <typename Result_, typename... Parameters> struct Signature<Result_ (*)(Parameters...)> {
    using Result = Result_;
    using Arguments = std::tuple<Parameters...>;
};

// What a call answers without the module: no object, an error code, or nothing.
template <typename Result> Result unavailable() {
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else
        return Result(AVERROR(ENOSYS));
}

} // namespace

// The parameter and result types are the header's own, so a definition cannot differ from it.
#define SKORA_RESULT(name) Signature<decltype(&::name)>::Result
#define SKORA_PARAMETER(name, i) std::tuple_element_t<i, Signature<decltype(&::name)>::Arguments> a##i
#define SKORA_PARAMETERS_0(n)
#define SKORA_PARAMETERS_1(n) SKORA_PARAMETER(n, 0)
#define SKORA_PARAMETERS_2(n) SKORA_PARAMETERS_1(n), SKORA_PARAMETER(n, 1)
#define SKORA_PARAMETERS_3(n) SKORA_PARAMETERS_2(n), SKORA_PARAMETER(n, 2)
#define SKORA_PARAMETERS_4(n) SKORA_PARAMETERS_3(n), SKORA_PARAMETER(n, 3)
#define SKORA_PARAMETERS_5(n) SKORA_PARAMETERS_4(n), SKORA_PARAMETER(n, 4)
#define SKORA_PARAMETERS_6(n) SKORA_PARAMETERS_5(n), SKORA_PARAMETER(n, 5)
#define SKORA_PARAMETERS_7(n) SKORA_PARAMETERS_6(n), SKORA_PARAMETER(n, 6)
#define SKORA_PARAMETERS_8(n) SKORA_PARAMETERS_7(n), SKORA_PARAMETER(n, 7)
#define SKORA_PARAMETERS_9(n) SKORA_PARAMETERS_8(n), SKORA_PARAMETER(n, 8)
#define SKORA_PARAMETERS_10(n) SKORA_PARAMETERS_9(n), SKORA_PARAMETER(n, 9)
#define SKORA_PARAMETERS_11(n) SKORA_PARAMETERS_10(n), SKORA_PARAMETER(n, 10)
#define SKORA_ARGUMENTS_0
#define SKORA_ARGUMENTS_1 a0
#define SKORA_ARGUMENTS_2 SKORA_ARGUMENTS_1, a1
#define SKORA_ARGUMENTS_3 SKORA_ARGUMENTS_2, a2
#define SKORA_ARGUMENTS_4 SKORA_ARGUMENTS_3, a3
#define SKORA_ARGUMENTS_5 SKORA_ARGUMENTS_4, a4
#define SKORA_ARGUMENTS_6 SKORA_ARGUMENTS_5, a5
#define SKORA_ARGUMENTS_7 SKORA_ARGUMENTS_6, a6
#define SKORA_ARGUMENTS_8 SKORA_ARGUMENTS_7, a7
#define SKORA_ARGUMENTS_9 SKORA_ARGUMENTS_8, a8
#define SKORA_ARGUMENTS_10 SKORA_ARGUMENTS_9, a9
#define SKORA_ARGUMENTS_11 SKORA_ARGUMENTS_10, a10

#define SKORA_CODEC_CALL(name, arity)                                                                        \
    extern "C" SKORA_RESULT(name) name(SKORA_PARAMETERS_##arity(name)) {                                     \
        const media::codecs::CodecTable* table = media::codecs::codecTable();                                \
        if (!table) return unavailable<SKORA_RESULT(name)>();                                                \
        return table->name(SKORA_ARGUMENTS_##arity);                                                         \
    }
SKORA_CODEC_FUNCTIONS(SKORA_CODEC_CALL)
