// The podcast service's answers: the programme index, a programme's episodes and recent episodes.
#include "fuzz/FuzzInput.hpp"
#include "podcasts/KRPodcastService.hpp"

// Runs one input through all three parsers: the programme index, one programme's episodes and,
// when the text is a JSON array, the recent-episode reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    const auto bytes = fuzz::text(data, size);
    KRPodcastService service;
    const auto programmes = service.parsePodcastIndex(bytes);
    KRPodcastChannel programme;
    // The first parsed programme gives the episodes reader a channel to fill; with no programmes a
    // default-constructed one is used.
    if (!programmes.empty()) programme = *programmes.front();
    (void)service.parsePodcastEpisodes(bytes, programme);
    // Only text that parses as a JSON array reaches the array reader.
    if (auto answer = platform::Value::fromJson(bytes); answer && answer->isArray())
        (void)KRPodcastService::parseEpisodeArray(answer->array(), nullptr);
    return 0;
}
