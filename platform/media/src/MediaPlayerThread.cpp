// The player's thread: open, then read, decode and write to the sink while playing; seek and stop
// on request.

#include "MediaInput.hpp"
#include "MediaPlayerShared.hpp"
#include "media/ffmpeg/Error.hpp"
#include "media/ffmpeg/Resampler.hpp"
#include "platform/Log.hpp"
#include "platform/Url.hpp"

#include <algorithm>

namespace media {

namespace {

// FFmpeg polls this while it blocks on I/O. opaque is the Shared given in run's AVIOInterruptCB,
// and a return of 1 makes the pending call give up.
int interrupted(void* opaque) {
    return static_cast<MediaPlayer::Shared*>(opaque)->abortIo ? 1 : 0;
}

// Decodes and plays; owned by the thread's run().
class Output {
public:
    Output(MediaPlayer::Shared& shared, MediaInput& input)
        : shared_(shared)
        , input_(input)
        , frame_(ffmpeg::makeFrame()) {}

    ~Output() {
        // shared.sink is cleared under the mutex before the close, so the player's destructor
        // never calls interrupt() on a sink being closed.
        if (sink_) {
            {
                std::lock_guard lock(shared_.mutex);
                shared_.sink = nullptr;
            }
            sink_->close();
        }
    }

    // Sends a packet (nullptr: the end) and plays what it decodes.
    void decode(const AVPacket* packet) {
        // Only a real packet that fails to send is skipped. A failed send of nullptr (the end)
        // still goes on to receive the frames left in the decoder.
        if (avcodec_send_packet(input_.decoder(), packet) < 0 && packet) {
            if (decodeErrors_++ < kLoggedDecodeErrors)
                platform::log("MediaPlayer: skipped a packet that does not decode");
            return;
        }
        // The loop stops taking frames once abortIo is set, so a quit does not wait for the rest
        // of this packet's audio to be written.
        while (!shared_.abortIo && avcodec_receive_frame(input_.decoder(), frame_.get()) == 0) {
            ffmpeg::FrameRef ref(frame_.get());
            play(*frame_);
        }
    }

    void drain() {
        if (sink_) sink_->drain();
    }

    // After a seek: nothing decoded or written before it is heard.
    void restartAt(double seconds) {
        avcodec_flush_buffers(input_.decoder());
        if (resampler_) resampler_->reset();
        if (sink_) sink_->discard();
        skipUntil_ = seconds;
    }

private:
    // Corrupt packets are skipped; only the first few are logged, so a bad file cannot flood the log.
    static constexpr int kLoggedDecodeErrors = 3;

    void play(const AVFrame& frame) {
        if (frame.sample_rate <= 0 || frame.nb_samples <= 0) return;
        // A frame without a timestamp is taken to follow on from the current position.
        double start = frame.best_effort_timestamp != AV_NOPTS_VALUE
                           ? input_.seconds(frame.best_effort_timestamp)
                           : shared_.position.load();
        // For example, 1152 samples at 44100 Hz last about 0.026 s.
        double end = start + double(frame.nb_samples) / frame.sample_rate;
        // A seek lands on the packet before the target; what lies before it is not played.
        if (end <= skipUntil_) return;
        if (!openSink(frame)) return;
        const auto& pcm = resampler_->convert(frame);
        // write takes frames, so the interleaved sample count is divided by the output channels:
        // 2304 stereo samples are 1152 frames.
        if (!pcm.empty()) sink_->write(pcm.data(), pcm.size() / std::size_t(resampler_->output().channels));
        // max keeps a frame that straddles the seek target from moving the position back before
        // it.
        shared_.position = std::max(end, skipUntil_);
    }

    bool openSink(const AVFrame& frame) {
        // The sink is made once, from the first frame's rate and channels, with channels clamped
        // to 1..2. Later calls return the remembered result, so if the sink did not open, all
        // further audio is dropped.
        if (sink_) return sinkUsable_;
        sink_ = shared_.options.sinkFactory ? shared_.options.sinkFactory() : makeAudioSink();
        if (!sink_) sink_ = makeNullSink(true);
        SinkFormat format{frame.sample_rate, std::clamp(frame.ch_layout.nb_channels, 1, 2)};
        sinkUsable_ = sink_->open(format);
        if (!sinkUsable_) platform::log("MediaPlayer: the audio output " + sink_->name() + " did not open");
        resampler_ = std::make_unique<ffmpeg::Resampler>(format);
        // The sink is published and quit is checked under the destructor's mutex. A quit that came
        // before publication still interrupts the new sink.
        std::lock_guard lock(shared_.mutex);
        shared_.sink = sink_.get();
        if (shared_.quit) sink_->interrupt();
        return sinkUsable_;
    }

    MediaPlayer::Shared& shared_;
    MediaInput& input_;
    ffmpeg::Frame frame_;
    std::unique_ptr<AudioSink> sink_;
    std::unique_ptr<ffmpeg::Resampler> resampler_;
    bool sinkUsable_ = false;
    double skipUntil_ = 0;
    int decodeErrors_ = 0;
};

} // namespace

void MediaPlayer::Shared::run() {
    std::string failure;
    const AVIOInterruptCB interrupt{interrupted, this};
    auto input = localFile ? MediaInput::openFile(address, options, interrupt, failure)
                           : MediaInput::open(address, options, interrupt, failure);
    // abortIo set means the player is being destroyed, so nothing is posted.
    if (abortIo) return;
    if (!input) {
        platform::logf("MediaPlayer: %s failed: %s", platform::loggableAddress(address).c_str(),
                       failure.c_str());
        postStatus(Status::Failed, failure, std::nullopt);
        return;
    }
    postStatus(Status::ReadyToPlay, {}, input->duration());
    Output output(*this, *input);
    auto packet = ffmpeg::makePacket();
    bool atEnd = false;
    for (;;) {
        std::optional<double> target;
        {
            std::unique_lock lock(mutex);
            // A paused player still wakes for a seek and carries it out.
            wake.wait(lock, [&] { return quit || seekTo || playing; });
            if (quit) return;
            // play after the end arrives with no seek, so it becomes a seek to 0.
            if (atEnd && !seekTo) seekTo = 0.0; // play after the end starts over
            target = seekTo;
            seekTo.reset();
        }
        if (target) {
            // Any landing point is allowed, with the target preferred. restartAt then hides
            // whatever decodes before the target, and it runs even when the seek failed.
            int rc = avformat_seek_file(input->format(), input->streamIndex(), INT64_MIN,
                                        input->timestamp(*target), INT64_MAX, 0);
            if (abortIo) return;
            if (rc < 0)
                platform::logf("MediaPlayer: seek to %.1f s failed: %s", *target,
                               ffmpeg::errorText(rc).c_str());
            output.restartAt(*target);
            position = *target;
            atEnd = false;
            postSeeked(*target);
            continue;
        }
        int rc = av_read_frame(input->format(), packet.get());
        if (abortIo) return;
        if (rc < 0) {
            // An end of file with an I/O error on the reader means the body was cut short, and
            // that is reported as a failure.
            if (rc != AVERROR_EOF || input->readFailed()) {
                std::string text = rc == AVERROR_EOF ? "the connection ended before the file did"
                                                     : "read error: " + ffmpeg::errorText(rc);
                platform::logf("MediaPlayer: %s failed: %s", platform::loggableAddress(address).c_str(),
                               text.c_str());
                postStatus(Status::Failed, text, input->duration());
                return;
            }
            // On a clean end, the decoder is flushed with nullptr and the sink plays out its
            // buffer. The decoder is then reset so it takes packets again after a later seek.
            output.decode(nullptr);
            output.drain();
            avcodec_flush_buffers(input->decoder());
            {
                std::lock_guard lock(mutex);
                // playing is cleared unless a seek arrived meanwhile, so the loop waits for play
                // or seek instead of reading the end again.
                if (!seekTo) playing = false;
            }
            atEnd = true;
            postEnded();
            continue;
        }
        ffmpeg::PacketRef ref(packet.get());
        // Packets of other streams are not decoded.
        if (packet->stream_index == input->streamIndex()) output.decode(packet.get());
    }
}

} // namespace media
