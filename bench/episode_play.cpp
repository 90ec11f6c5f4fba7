// Plays part of an on-demand episode through the media player and exits: the whole-process
// counterpart of a command-line player for time to first audio, seek latency and decoding CPU.
//
//   bench_episode_play URL [--start SECONDS] [--play SECONDS] [--paced]
//
// --start seeks before playing; --play is how much audio to write (0.01: up to the first audio);
// without --paced the null sink takes audio as fast as it is decoded. Exit status 1 on failure.

#include "media/AudioSink.hpp"
#include "media/MediaPlayer.hpp"
#include "platform/RunLoop.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Counts what is written and ends the run once enough audio has gone out.
class CountingSink : public media::AudioSink {
public:
    CountingSink(double seconds, bool paced)
        : seconds_(seconds)
        , inner_(media::makeNullSink(paced)) {}
    bool open(const media::SinkFormat& format) override {
        rate_ = format.sampleRate;
        return inner_->open(format);
    }
    bool write(const std::int16_t* samples, std::size_t frames) override {
        bool ok = inner_->write(samples, frames);
        written_ += frames;
        if (!done_ && double(written_) >= seconds_ * rate_) {
            done_ = true;
            platform::post([] { platform::RunLoop::main().quit(); });
        }
        return ok;
    }
    void interrupt() override { inner_->interrupt(); }
    void discard() override { inner_->discard(); }
    void close() override { inner_->close(); }
    std::string name() const override { return "counting"; }

private:
    double seconds_;
    std::unique_ptr<media::AudioSink> inner_;
    int rate_ = 44100;
    std::size_t written_ = 0;
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URL [--start SECONDS] [--play SECONDS] [--paced]\n", argv[0]);
        return 2;
    }
    std::string url = argv[1];
    double start = 0, play = 0.01;
    bool paced = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--start" && i + 1 < argc)
            start = std::atof(argv[++i]);
        else if (arg == "--play" && i + 1 < argc)
            play = std::atof(argv[++i]);
        else if (arg == "--paced")
            paced = true;
    }
    int status = 0;
    media::MediaPlayer::Options options;
    options.sinkFactory = [play, paced] { return std::make_unique<CountingSink>(play, paced); };
    options.progressInterval = 0;
    media::MediaPlayer::Observer observer;
    observer.statusChanged = [&status](media::MediaPlayer::Status s, const std::string& error) {
        if (s != media::MediaPlayer::Status::Failed) return;
        std::fprintf(stderr, "failed: %s\n", error.c_str());
        status = 1;
        platform::RunLoop::main().quit();
    };
    observer.ended = [] { platform::RunLoop::main().quit(); };
    media::MediaPlayer player(url, observer, options);
    if (start > 0) player.seek(start);
    player.play();
    platform::RunLoop::main().run();
    return status;
}
