// The recorder against a private PulseAudio server whose default input hears a tone played into a
// null sink: the file it leaves is AAC in MPEG-4 at 48 kHz mono, as long as what was recorded, holds
// the tone, appears only when the recording ends, and plays back. Without an input device nothing
// is made.

#include "media/AudioRecorder.hpp"

#include "CaptureSink.hpp"
#include "PulseTestServer.hpp"
#include "TempFolder.hpp"
#include "media/AudioPlayer.hpp"
#include "media/ffmpeg/Handles.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <gtest/gtest.h>

using media::AudioPlayer;
using media::AudioRecorder;
using namespace std::chrono_literals;

namespace {

struct FileInfo {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
    double rms = 0; // of the decoded samples
    std::string format;
};

// Reads the file back as any reader would: demuxes and decodes all of it.
std::optional<FileInfo> readBack(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    media::ffmpeg::Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0 || input->nb_streams != 1) return std::nullopt;
    const AVCodecParameters* par = input->streams[0]->codecpar;
    FileInfo info{par->codec_id, par->sample_rate, par->ch_layout.nb_channels, 0, 0, input->iformat->name};
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    auto codec = media::ffmpeg::makeCodecContext(decoder);
    if (!codec || avcodec_parameters_to_context(codec.get(), par) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return std::nullopt;
    auto packet = media::ffmpeg::makePacket();
    auto frame = media::ffmpeg::makeFrame();
    double sum = 0;
    long samples = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            const auto* plane = reinterpret_cast<const float*>(frame->extended_data[0]);
            for (int i = 0; i < frame->nb_samples; ++i)
                sum += double(plane[i]) * plane[i];
            samples += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) == 0) {
        avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
        drain();
    }
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    info.seconds = double(samples) / par->sample_rate;
    info.rms = samples ? std::sqrt(sum / double(samples)) : 0;
    return info;
}

class AudioRecorderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pulse_ = new testsupport::PulseTestServer; }
    static void TearDownTestSuite() {
        delete pulse_;
        pulse_ = nullptr;
    }
    void SetUp() override {
        if (!pulse_->running()) GTEST_SKIP() << "no PulseAudio server for the test: " << pulse_->failure();
        options.server = pulse_->server();
        observer.finished = [this](bool ok) { finishes.push_back(ok); };
        observer.encodeError = [this](const std::string& error) { errors.push_back(error); };
    }
    std::unique_ptr<AudioRecorder> make() {
        std::string error;
        auto recorder = AudioRecorder::make(path, {}, observer, error, options);
        EXPECT_TRUE(recorder) << error;
        return recorder;
    }
    // Records for about `seconds` of captured audio.
    void recordFor(AudioRecorder& recorder, double seconds) {
        ASSERT_TRUE(recorder.record());
        ASSERT_TRUE(loop->runUntil([&] { return recorder.currentTime() >= seconds; }, 10s));
    }

    static inline testsupport::PulseTestServer* pulse_ = nullptr;
    platform::ScopedManualRunLoop loop;
    testsupport::TempFolder folder;
    const std::string path = folder.file("sound0.m4a");
    const std::string temporary = folder.file(".sound0.m4a.part");
    AudioRecorder::Options options;
    AudioRecorder::Observer observer;
    std::vector<bool> finishes;
    std::vector<std::string> errors;
};

TEST_F(AudioRecorderTest, RecordsTheInputAsMonoAacAt48kHzInMpeg4OfTheRecordedLength) {
    ASSERT_TRUE(pulse_->startTone());
    auto recorder = make();
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(recorder->prepareToRecord());
    recordFor(*recorder, 1.0);
    EXPECT_TRUE(recorder->isRecording());
    recorder->stop();
    pulse_->stopTone();
    const double recorded = recorder->currentTime();
    EXPECT_FALSE(recorder->isRecording());
    loop->runUntilIdle();
    EXPECT_EQ(finishes, std::vector<bool>{true});
    EXPECT_TRUE(errors.empty());

    auto info = readBack(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->codec, AV_CODEC_ID_AAC);
    EXPECT_NE(info->format.find("mp4"), std::string::npos) << info->format;
    EXPECT_EQ(info->sampleRate, 48000);
    EXPECT_EQ(info->channels, 1);
    // The encoder's priming and padding are trimmed by the container's edit list.
    EXPECT_NEAR(info->seconds, recorded, 0.05);
    EXPECT_GE(recorded, 1.0);
    EXPECT_LT(recorded, 1.5);
    // The tone (amplitude 0.5, so RMS 0.35) and not silence.
    EXPECT_GT(info->rms, 0.2);
    EXPECT_FALSE(platform::fileExists(temporary));
}

TEST_F(AudioRecorderTest, TheFileAppearsOnlyWhenTheRecordingEndsAndAnOlderOneStaysUntilThen) {
    std::ofstream(path) << "previous contribution";
    auto recorder = make();
    ASSERT_TRUE(recorder);
    recordFor(*recorder, 0.2);
    // Mid-recording (where a crash would leave it) the audio is only under the hidden name.
    EXPECT_TRUE(platform::fileExists(temporary));
    EXPECT_EQ(platform::readFile(path), "previous contribution");
    recorder->stop();
    EXPECT_FALSE(platform::fileExists(temporary));
    auto info = readBack(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->codec, AV_CODEC_ID_AAC);

    // A recorder dropped mid-recording still leaves a whole file, never a part.
    ASSERT_TRUE(recorder->deleteRecording());
    recordFor(*recorder, 0.2);
    recorder.reset();
    loop->runUntilIdle();
    EXPECT_EQ(finishes, std::vector<bool>{true}); // the owner that went is not called
    EXPECT_TRUE(readBack(path));
    EXPECT_FALSE(platform::fileExists(temporary));
}

TEST_F(AudioRecorderTest, ARecordingPlaysBackToItsEnd) {
    ASSERT_TRUE(pulse_->startTone(880));
    auto recorder = make();
    ASSERT_TRUE(recorder);
    recordFor(*recorder, 0.5);
    recorder->stop();
    pulse_->stopTone();

    auto capture = std::make_shared<Capture>();
    media::MediaPlayer::Options playerOptions;
    playerOptions.sinkFactory = [capture] { return std::make_unique<CaptureSink>(capture); };
    std::vector<bool> played;
    std::string error;
    auto player =
        AudioPlayer::make(path, {.finished = [&](bool ok) { played.push_back(ok); }}, error, playerOptions);
    ASSERT_TRUE(player) << error;
    EXPECT_NEAR(player->duration(), recorder->currentTime(), 0.05);
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(loop->runUntil([&] { return !played.empty(); }, 10s));
    EXPECT_EQ(played, std::vector<bool>{true});
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(double(capture->frames()) / capture->format.sampleRate, recorder->currentTime(), 0.1);
    EXPECT_GT(capture->rms(), 1000);
}

TEST_F(AudioRecorderTest, AStopReturnsAtOnceAndKeepsWhatWasCapturedWhenTheInputFallsSilent) {
    auto recorder = make();
    ASSERT_TRUE(recorder);
    recordFor(*recorder, 0.3);
    ASSERT_TRUE(pulse_->suspend(true));
    // Should the stop wait for the input after all, the input comes back after a while, so that the
    // test fails instead of hanging; the suite's server is left resumed either way.
    std::promise<void> stopped;
    auto resume = std::async(std::launch::async, [&pulse = pulse_, done = stopped.get_future()] {
        done.wait_for(5s);
        pulse->suspend(false);
    });
    const auto before = std::chrono::steady_clock::now();
    recorder->stop();
    const auto waited = std::chrono::steady_clock::now() - before;
    stopped.set_value();
    resume.get();
    // A hang check, not a speed figure: the screen goes on only once the stop has returned.
    EXPECT_LT(waited, 1s);
    EXPECT_FALSE(recorder->isRecording());
    loop->runUntilIdle();
    EXPECT_EQ(finishes, std::vector<bool>{true});
    EXPECT_TRUE(errors.empty());
    const double recorded = recorder->currentTime();
    EXPECT_GE(recorded, 0.3);
    auto info = readBack(path);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->seconds, recorded, 0.05);
    EXPECT_FALSE(platform::fileExists(temporary));
}

TEST_F(AudioRecorderTest, AnInputThatGoesAwayMidRecordingEndsItAsFailedWithoutAFile) {
    // A server of this test's own, so that ending it leaves the suite's server alone.
    auto own = std::make_unique<testsupport::PulseTestServer>();
    ASSERT_TRUE(own->running()) << own->failure();
    options.server = own->server();
    auto recorder = make();
    ASSERT_TRUE(recorder);
    recordFor(*recorder, 0.2);
    own.reset();
    ASSERT_TRUE(loop->runUntil([&] { return !finishes.empty(); }, 10s));
    EXPECT_EQ(finishes, std::vector<bool>{false});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(platform::fileExists(path));
    EXPECT_FALSE(platform::fileExists(temporary));
}

TEST(AudioRecorderWithoutDeviceTest, MakingFailsWithAReasonAndALogLine) {
    platform::ScopedManualRunLoop loop;
    testsupport::TempFolder folder;
    platform::LogCapture log;
    AudioRecorder::Options options;
    // A server address where nothing listens: no input device (and no daemon is started for it).
    options.server = "unix:" + folder.file("no-server");
    std::string error;
    auto recorder = AudioRecorder::make(folder.file("sound0.m4a"), {}, {}, error, options);
    EXPECT_FALSE(recorder);
    EXPECT_NE(error.find("no input device"), std::string::npos) << error;
    EXPECT_TRUE(log.contains("Recorder: cannot record to")) << log.text();
    EXPECT_FALSE(platform::fileExists(folder.file("sound0.m4a")));
}

TEST(AudioPlayerTest, CannotBeMadeForAMissingOrSoundlessFile) {
    testsupport::TempFolder folder;
    std::ofstream(folder.file("empty.m4a"));
    std::ofstream(folder.file("text.m4a")) << "not a recording";
    for (const auto& name : {"missing.m4a", "empty.m4a", "text.m4a"}) {
        std::string error;
        EXPECT_FALSE(AudioPlayer::make(folder.file(name), {}, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

} // namespace
