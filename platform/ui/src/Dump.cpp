/*
 * Builds a text picture of a view tree. describeView renders one view as a single line: the class
 * name, the frame, and only those properties that differ from their defaults. dumpViewTree walks
 * the tree depth first, putting each view on its own line.
 */
#include "ui/Dump.hpp"

#include "ui/Format.hpp"

namespace ui {

namespace {
void dump(const View& view, int depth, std::string& out) {
    // Indents two spaces per level: the root gets none and its grandchildren get four.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += describeView(view);
    out += '\n';
    for (const auto& sub : view.subviews())
        dump(*sub, depth + 1, out);
}
} // namespace

std::string describeView(const View& view) {
    Rect f = view.frame();
    std::string line = view.className() + " frame=(" + formatNumber(f.x()) + "," + formatNumber(f.y()) + "," +
                       formatNumber(f.width()) + "," + formatNumber(f.height()) + ")";
    if (view.alpha() != 1) line += " alpha=" + formatNumber(view.alpha());
    if (view.isHidden()) line += " hidden";
    if (view.tag() != 0) line += " tag=" + std::to_string(view.tag());
    if (!view.backgroundColor().isClear()) line += " background=" + view.backgroundColor().description();
    if (!view.transform().isIdentity())
        line += " scale=(" + formatNumber(view.transform().a) + "," + formatNumber(view.transform().d) + ")";
    // The view appends its own fields here, after the common ones; a label adds its text, font and
    // colour.
    view.describe(line);
    return line;
}

std::string dumpViewTree(const View& root) {
    std::string out;
    dump(root, 0, out);
    return out;
}

} // namespace ui
