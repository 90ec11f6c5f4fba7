#include "host/PickedFile.hpp"

namespace host {

PickedFile readPickedFile(const std::string&) {
    return {std::nullopt, ui::ImagePicker::kUnreadableMessage};
}

} // namespace host
