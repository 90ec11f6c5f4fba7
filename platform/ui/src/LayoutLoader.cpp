/*
 * Builds a view tree from a JSON layout document and binds its named outlets and actions to a
 * controller's `LayoutBindings`. `load` turns a screen name into a path under the resources
 * folder, `loadFile` reads that path, and `loadText` parses the JSON. The anonymous `Builder` then
 * walks the "root" element recursively. For each element it creates the view from the class
 * registry, applies its frame, properties, autoresizing mask and subviews, and records any outlet
 * or action. Outlets are set and actions attached only after the whole tree has built and every
 * controller outlet has been named, so a failing file leaves the controller untouched. The class
 * registry and the style handler are process-wide statics that `registerClass` and
 * `setStyleHandler` change.
 */
#include "ui/LayoutLoader.hpp"

#include "LayoutProperties.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "ui/BlurView.hpp"
#include "ui/Button.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/ProgressView.hpp"
#include "ui/ScrollView.hpp"
#include "ui/Switch.hpp"
#include "ui/TextField.hpp"
#include "ui/WebView.hpp"

#include <map>
#include <set>
#include <vector>

namespace ui {

namespace {

// A screen's tree is a few dozen views; anything deeper is a broken (or hostile) file.
constexpr int MaxDepth = 32;

// Heap-allocated and never deleted, so the map stays usable during static destruction. Each
// factory returns a new view on every call, and `registerClass` can add entries or replace these
// built-in ones.
std::map<std::string, LayoutLoader::Factory>& registry() {
    static auto* classes = new std::map<std::string, LayoutLoader::Factory>{
        {"View", [] { return make<View>(); }},
        {"ImageView", [] { return make<ImageView>(); }},
        {"Label", [] { return make<Label>(); }},
        {"Button", [] { return make<Button>(); }},
        {"ScrollView", [] { return make<ScrollView>(); }},
        {"Switch", [] { return make<Switch>(); }},
        {"ProgressView", [] { return make<ProgressView>(); }},
        {"BlurView", [] { return make<BlurView>(); }},
        {"WebView", [] { return make<WebView>(); }},
        {"TextField", [] { return make<TextField>(); }},
        {"TextView", [] { return make<TextView>(); }},
    };
    return *classes;
}

// Holds an empty handler until `setStyleHandler` installs one; while it is empty, `applyProperty`
// refuses every "style" value.
LayoutLoader::StyleHandler& installedStyleHandler() {
    static LayoutLoader::StyleHandler handler;
    return handler;
}

// Keys an element may carry besides its properties.
const std::set<std::string> StructureKeys = {"class",  "frame",  "autoresizing",
                                             "outlet", "action", "subviews"};

// Builds the tree first and binds only when all of it is sound.
class Builder {
public:
    // Keeps references to the file name and the bindings, so both must outlive the builder;
    // `loadText` meets this by building and using it within one call.
    Builder(const std::string& fileName, LayoutBindings& bindings)
        : fileName_(fileName)
        , bindings_(bindings) {}

    LayoutResult build(const platform::Value& document) {
        if (!document.isDictionary() || !document.has("root")) return fail("the file", "no \"root\" element");
        ViewPtr root = element(document["root"], "root", 0);
        if (!root) return fail(failedElement_, error_);
        // A tree can build cleanly and still fail here: every outlet the controller declares must
        // be named by some element in the file.
        for (const auto& [name, outlet] : bindings_.outlets())
            if (!seenOutlets_.count(name)) return fail("the file", "outlet \"" + name + "\" is missing");
        // The only point where the controller is touched, reached only after every check above has
        // passed.
        for (auto& [outlet, view] : outlets_)
            outlet->set(view);
        for (auto& [control, action] : actions_)
            control->addAction(ControlEvent::TouchUpInside, action);
        return {root, {}};
    }

private:
    // `path` locates the element in the file, for example "root.subviews[2].subviews[0]", and
    // `where` adds the outlet name when there is one. The root has depth 0 and each child adds 1,
    // so depths 0 through 32 are accepted and depth 33 is refused.
    ViewPtr element(const platform::Value& e, const std::string& path, int depth) {
        if (depth > MaxDepth) return refuse(path, "elements nest too deep");
        if (!e.isDictionary()) return refuse(path, "an element must be an object");
        const std::string where =
            e.has("outlet") ? path + " (outlet \"" + e["outlet"].stringOr() + "\")" : path;
        const std::string className = e["class"].stringOr();
        auto factory = registry().find(className);
        if (factory == registry().end()) return refuse(where, "unknown class \"" + className + "\"");
        ViewPtr view = factory->second();
        if (e.has("frame") && !applyFrame(*view, e["frame"]))
            return refuse(where, "\"frame\" must be [x, y, w, h]");
        // Every key that is not a structure key is treated as a property, and `applyProperty`
        // refuses names it does not know. The frame is therefore already set when properties are
        // applied, and the autoresizing mask is set after them.
        for (const auto& [key, value] : e.dictionary()) {
            if (StructureKeys.count(key)) continue;
            if (auto problem = layout::applyProperty(*view, key, value); !problem.empty())
                return refuse(where, problem);
        }
        if (e.has("autoresizing")) {
            unsigned mask = 0;
            if (auto problem = layout::autoresizingMask(e["autoresizing"], mask); !problem.empty())
                return refuse(where, problem);
            view->setAutoresizingMask(mask);
        }
        // `bindOutlet` and `bindAction` store the refusal themselves, so here the null result is
        // only passed upward.
        if (e.has("outlet") && !bindOutlet(e["outlet"].stringOr(), view, className, where)) return nullptr;
        if (e.has("action") && !bindAction(e["action"].stringOr(), view, where)) return nullptr;
        if (e.has("subviews")) {
            if (!e["subviews"].isArray()) return refuse(where, "\"subviews\" must be a list");
            const auto& children = e["subviews"].array();
            // Children are built and added in list order. A failing child returns null at once, so
            // the parent and everything built so far are dropped, with nothing yet bound.
            for (size_t i = 0; i < children.size(); ++i) {
                ViewPtr child =
                    element(children[i], path + ".subviews[" + std::to_string(i) + "]", depth + 1);
                if (!child) return nullptr;
                view->addSubview(child);
            }
        }
        return view;
    }

    // Only real numbers pass. A value whose `asDouble` succeeds but whose kind is String is
    // refused, so [0, 0, 320, "44"] fails.
    static bool applyFrame(View& view, const platform::Value& frame) {
        const auto& v = frame.array();
        if (!frame.isArray() || v.size() != 4) return false;
        double n[4];
        for (size_t i = 0; i < 4; ++i) {
            auto d = v[i].asDouble();
            if (!d || v[i].kind() == platform::Value::Kind::String) return false;
            n[i] = *d;
        }
        view.setFrame({n[0], n[1], n[2], n[3]});
        return true;
    }

    // Three checks run in order: the controller declares the outlet, no earlier element named it,
    // and the outlet accepts this view. `seenOutlets_` also feeds the completeness check in
    // `build`. The stored pointer points into the bindings' outlet map.
    bool bindOutlet(const std::string& name, const ViewPtr& view, const std::string& className,
                    const std::string& where) {
        auto found = bindings_.outlets().find(name);
        if (found == bindings_.outlets().end())
            return refuse(where, "the controller has no outlet \"" + name + "\""), false;
        if (!seenOutlets_.insert(name).second)
            return refuse(where, "outlet \"" + name + "\" named twice"), false;
        if (!found->second.accepts(view))
            return refuse(where, "outlet \"" + name + "\" cannot hold a " + className), false;
        outlets_.push_back({&found->second, view});
        return true;
    }

    // The view must be a `Control`. The action is attached later in `build`, for the TouchUpInside
    // event only.
    bool bindAction(const std::string& name, const ViewPtr& view, const std::string& where) {
        auto control = std::dynamic_pointer_cast<Control>(view);
        if (!control) return refuse(where, "\"action\" needs a control"), false;
        auto found = bindings_.actions().find(name);
        if (found == bindings_.actions().end())
            return refuse(where, "the controller has no action \"" + name + "\""), false;
        actions_.push_back({control, found->second});
        return true;
    }

    // Keeps only the first problem. Every caller returns at once after a refusal, so the first
    // problem is the one that stopped the build. It returns null so that view-returning code can
    // write `return refuse(...)`; the bool helpers use the comma operator to return false instead.
    ViewPtr refuse(const std::string& where, const std::string& problem) {
        if (error_.empty()) {
            failedElement_ = where;
            error_ = problem;
        }
        return nullptr;
    }

    LayoutResult fail(const std::string& where, const std::string& problem) {
        LayoutResult result{nullptr, "layout " + fileName_ + ": " + where + ": " + problem};
        platform::log(result.error);
        return result;
    }

    const std::string& fileName_;
    LayoutBindings& bindings_;
    std::string failedElement_, error_;
    std::set<std::string> seenOutlets_;
    std::vector<std::pair<const LayoutBindings::Outlet*, ViewPtr>> outlets_;
    std::vector<std::pair<std::shared_ptr<Control>, Control::Action>> actions_;
};

} // namespace

// Refuses an empty name, a leading dot and any '/', so the name stays a single file name inside
// the layouts folder. For example, "home" loads <resources>/layouts/home.json.
LayoutResult LayoutLoader::load(std::string_view screen, LayoutBindings& bindings) {
    const std::string name(screen);
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos) {
        LayoutResult result{nullptr, "layout " + name + ": not a screen name"};
        platform::log(result.error);
        return result;
    }
    return loadFile(
        platform::joinPath(platform::joinPath(platform::Folders::resources(), "layouts"), name + ".json"),
        bindings);
}

LayoutResult LayoutLoader::loadFile(const std::string& path, LayoutBindings& bindings) {
    // Uses the text after the last '/'. With no '/', `rfind` gives npos and npos + 1 wraps to 0,
    // so the whole path is used.
    const std::string fileName = path.substr(path.rfind('/') + 1);
    auto text = platform::readFile(path);
    if (!text) {
        LayoutResult result{nullptr, "layout " + fileName + ": cannot be read"};
        platform::log(result.error);
        return result;
    }
    return loadText(*text, fileName, bindings);
}

LayoutResult LayoutLoader::loadText(std::string_view json, const std::string& fileName,
                                    LayoutBindings& bindings) {
    Builder builder(fileName, bindings);
    auto document = platform::Value::fromJson(json);
    if (!document) {
        LayoutResult result{nullptr, "layout " + fileName + ": not valid JSON"};
        platform::log(result.error);
        return result;
    }
    return builder.build(*document);
}

// `operator[]` overwrites an existing entry, so registering "Label" again replaces the built-in
// factory for later loads.
void LayoutLoader::registerClass(const std::string& className, Factory factory) {
    registry()[className] = std::move(factory);
}

bool LayoutLoader::knowsClass(const std::string& className) {
    return registry().count(className) > 0;
}

void LayoutLoader::setStyleHandler(StyleHandler handler) {
    installedStyleHandler() = std::move(handler);
}

const LayoutLoader::StyleHandler& LayoutLoader::styleHandler() {
    return installedStyleHandler();
}

} // namespace ui
