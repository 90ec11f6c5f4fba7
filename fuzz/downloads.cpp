// The downloads list as stored on disk, read back and written again.
#include "fuzz/FuzzInput.hpp"
#include "podcasts/KRPodcastDownloadList.hpp"

#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    // Created once per process. The process id keeps fuzzers running in parallel out of each
    // other's files.
    static const std::filesystem::path folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("skora-fuzz-downloads-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    const auto file = folder / "poddownloads.plist";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    KRPodcastDownloadList list(file.string(), folder.string());
    // A list that reads is written back and read again, so both the writer and the reader of its
    // own output are exercised.
    if (auto downloads = list.read()) {
        list.write(*downloads);
        (void)list.read();
    }
    std::error_code ignored;
    // Removes everything the input left behind, so the next input starts from an empty folder. The
    // error_code forms never throw.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove(entry.path(), ignored);
    return 0;
}
