#pragma once
// Builds a screen's views from its layout file (resources/layouts/<screen>.json; the format is
// described in resources/layouts/README.md) and binds outlets and actions to a controller by name.
// A file that cannot be read, an unknown class or property, a missing or mistyped outlet and an
// unknown action all fail the whole load with one error naming the file and the element; nothing
// is bound then. Main thread only.

#include "ui/LayoutBindings.hpp"
#include "ui/View.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

struct LayoutResult {
    ViewPtr root;      // nullptr when the load failed
    std::string error; // empty on success; also logged
    explicit operator bool() const { return root != nullptr; }
};

class LayoutLoader {
public:
    using Factory = std::function<ViewPtr()>;
    // Applies a named text style (fonts and colours live above the toolkit); false: unknown style.
    using StyleHandler = std::function<bool(View&, const std::string& style)>;

    // resources/layouts/<screen>.json; screen is a plain name, never a path.
    static LayoutResult load(std::string_view screen, LayoutBindings& bindings);
    static LayoutResult loadFile(const std::string& path, LayoutBindings& bindings);
    // fileName names the text in errors.
    static LayoutResult loadText(std::string_view json, const std::string& fileName,
                                 LayoutBindings& bindings);

    // The toolkit's classes are known by className(); the app adds its own.
    static void registerClass(const std::string& className, Factory factory);
    static bool knowsClass(const std::string& className);
    static void setStyleHandler(StyleHandler handler);
    static const StyleHandler& styleHandler();
};

} // namespace ui
