// The web engine's script library is built without type information and calls the standard
// library's out-of-line shared-pointer counting, which a program that also has it exports. Under
// the sanitizers the program's instrumented copy took those calls and stopped the program with an
// "invalid vptr" as the engine released a context: the counting stays each library's own.

#include <gtest/gtest.h>
#include <jsc/jsc.h>
#include <memory>

namespace {

TEST(ScriptEngine, ContextsComeAndGoInAProgramThatCountsSharedPointersToo) {
    // A last shared owner that leaves a weak reference behind: the program has the same counting.
    auto own = std::make_shared<int>(1);
    std::weak_ptr<int> weak = own;
    own.reset();
    EXPECT_TRUE(weak.expired());
    // The engine's virtual machine ends with its last context.
    for (int i = 0; i < 2; ++i) {
        JSCContext* context = jsc_context_new();
        JSCValue* value = jsc_context_evaluate(context, "[1, 2, 3].map(x => x * 2).join()", -1);
        char* text = jsc_value_to_string(value);
        EXPECT_STREQ(text, "2,4,6");
        g_free(text);
        g_object_unref(value);
        g_object_unref(context);
    }
}

} // namespace
