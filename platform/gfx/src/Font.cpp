#include "gfx/Font.hpp"

#include "gfx/Format.hpp"
#include "platform/Log.hpp"

#include <array>
#include <mutex>
#include <pango/pango.h>
#include <set>
#include <string_view>

namespace gfx {

namespace {

struct FaceMapping {
    std::string_view name;
    std::string_view family;
    PangoWeight weight;
    PangoStyle style;
};

// The one table from the faces the screens name to faces installed with the program's packages
// (fonts-dejavu-core). The Helvetica faces draw in DejaVu Sans by weight, the Avenir faces in the
// condensed cut so that the two families stay told apart on screen.
constexpr std::array<FaceMapping, 16> FaceTable{{
    {"HelveticaNeue", "DejaVu Sans", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
    {"HelveticaNeue-Bold", "DejaVu Sans", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL},
    {"HelveticaNeue-Medium", "DejaVu Sans", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL},
    {"HelveticaNeue-Light", "DejaVu Sans", PANGO_WEIGHT_LIGHT, PANGO_STYLE_NORMAL},
    {"HelveticaNeue-UltraLight", "DejaVu Sans", PANGO_WEIGHT_ULTRALIGHT, PANGO_STYLE_NORMAL},
    {"AvenirNext-Medium", "DejaVu Sans Condensed", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL},
    {"AvenirNext-MediumItalic", "DejaVu Sans Condensed", PANGO_WEIGHT_BOLD, PANGO_STYLE_OBLIQUE},
    {"Avenir-Roman", "DejaVu Sans Condensed", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
    {"Avenir-Book", "DejaVu Sans Condensed", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
    {"Avenir-Medium", "DejaVu Sans Condensed", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL},
    {"Avenir-Light", "DejaVu Sans", PANGO_WEIGHT_ULTRALIGHT, PANGO_STYLE_NORMAL},
    {"Avenir-Heavy", "DejaVu Sans Condensed", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL},
    {"Helvetica", "DejaVu Sans", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
    {"Helvetica-Bold", "DejaVu Sans", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL},
    {"Georgia", "DejaVu Serif", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
    {"Courier", "DejaVu Sans Mono", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
}};

// Below this size (points, one pixel each in the window) a cut lighter than the regular one has
// strokes thinner than a pixel, which the screen shows as a pale grey whatever the text's colour:
// such text takes the regular weight.
constexpr double LightCutsFromSize = 10;

const FaceMapping& mappingFor(const std::string& name) {
    for (const auto& m : FaceTable)
        if (m.name == name) return m;
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(name).second)
        platform::logf("Font: no face for \"%s\", using the default", name.c_str());
    return FaceTable[0];
}

} // namespace

bool Font::isKnownFace(const std::string& name) {
    for (const auto& m : FaceTable)
        if (m.name == name) return true;
    return false;
}

PangoFontDescription* Font::pangoDescription() const {
    const FaceMapping& m = mappingFor(name_);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, std::string(m.family).c_str());
    pango_font_description_set_weight(
        d, size_ < LightCutsFromSize && m.weight < PANGO_WEIGHT_NORMAL ? PANGO_WEIGHT_NORMAL : m.weight);
    pango_font_description_set_style(d, m.style);
    pango_font_description_set_size(d, static_cast<gint>(size_ * PANGO_SCALE + 0.5));
    return d;
}

std::string Font::installedFace() const {
    PangoFontDescription* d = pangoDescription();
    char* text = pango_font_description_to_string(d);
    std::string out = text;
    g_free(text);
    pango_font_description_free(d);
    return out;
}

std::string Font::description() const {
    return name_ + " " + formatNumber(size_);
}

} // namespace gfx
