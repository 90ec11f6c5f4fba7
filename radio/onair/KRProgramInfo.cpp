#include "radio/onair/KRProgramInfo.hpp"

namespace {

const std::string& typeOf(const KRProgramInfo& info) {
    static const std::string none;
    return info.element ? info.element->elementType : none;
}

} // namespace

bool KRProgramInfo::equals(const KRProgramInfo& other) const {
    // An absent type or title equals an absent one: otherwise a channel whose element has no type,
    // or a song without title, would count as changed on every poll.
    if (typeOf(*this) != typeOf(other)) return false;
    if (!artist.empty() && (artist != other.artist || title != other.title)) return false;
    if (!programName.empty() && programName != other.programName) return false;
    return true;
}

std::string KRProgramInfo::description() const {
    if (!artist.empty() && !title.empty()) return artist + " / " + title;
    return "Program: " + (programName.empty() ? std::string("(null)") : programName);
}
