#pragma once
// A font: a face name as the screens name it ("HelveticaNeue-Light", "Avenir-Book") and a size in
// points. Faces map to installed faces through one table (FontFaces.cpp); the name is kept as given
// so that equality and dumps speak the screens' language.

#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace gfx {

class Font {
public:
    Font() = default;
    Font(std::string name, double size)
        : name_(std::move(name))
        , size_(size) {}

    static Font systemFont(double size) { return {"HelveticaNeue", size}; }
    static Font boldSystemFont(double size) { return {"HelveticaNeue-Bold", size}; }

    const std::string& name() const { return name_; }
    double size() const { return size_; }
    Font withSize(double size) const { return {name_, size}; }
    bool operator==(const Font&) const = default;

    // The installed face this font is drawn with ("DejaVu Sans Light 14").
    std::string installedFace() const;
    // A new Pango description (caller frees it) with the size in points.
    PangoFontDescription* pangoDescription() const;
    // Whether the face table knows the name (unknown names draw with the default face).
    static bool isKnownFace(const std::string& name);

    std::string description() const; // "HelveticaNeue-Light 14"

private:
    std::string name_ = "HelveticaNeue";
    double size_ = 17;
};

} // namespace gfx
