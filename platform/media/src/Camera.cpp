#include "media/Camera.hpp"

namespace media {

std::vector<std::string> Camera::devices(const std::string&) {
    return {};
}

std::optional<std::string> Camera::takeStill(const std::string&, std::string& error) {
    error = "no camera";
    return std::nullopt;
}

std::unique_ptr<Camera> Camera::recordVideo(const std::string&, const std::string&, double, Observer,
                                            std::string& error) {
    error = "no camera";
    return nullptr;
}

} // namespace media
