// Whole-process run of the Speak Up recorder: records SECONDS of the default input (PULSE_SERVER
// picks the server) into PATH as AAC in MPEG-4, mono 48 kHz, and exits. Compared with a
// command-line encoder recording the same input (bench/recorder_vs_ffmpeg.sh).
//
//   bench_record_clip SECONDS PATH

#include "media/AudioRecorder.hpp"
#include "platform/RunLoop.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SECONDS PATH\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    auto& loop = platform::RunLoop::main();
    bool ok = false;
    std::string error;
    auto recorder = media::AudioRecorder::make(argv[2], {},
                                               {.finished =
                                                    [&](bool done) {
                                                        ok = done;
                                                        loop.quit();
                                                    }},
                                               error);
    if (!recorder || !recorder->record()) {
        std::fprintf(stderr, "cannot record: %s\n", error.c_str());
        return 1;
    }
    // The recording's length is counted in captured audio, as the file holds it.
    auto poll = loop.every(0.01, [&] {
        if (recorder->currentTime() >= seconds) recorder->stop();
    });
    loop.run();
    poll.cancel();
    return ok ? 0 : 1;
}
