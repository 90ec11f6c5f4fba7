/*
 * Cuts a live MP3 or ADTS AAC byte stream into whole frames and reports its format. consume()
 * skips ID3 tags and buffers bytes until two consecutive frames of one kind are found, then hands
 * the stream to an FFmpeg parser whose packets accept() checks frame by frame. The first delivered
 * frame fixes the format, data offset and AAC cookie and announces them through the property
 * listener. For AAC the first few frames are also decoded to detect SBR and PS, which can widen
 * the format list later. Frames found during one parseBytes() call reach the packets listener as a
 * single batch.
 */
#include "media/AudioStreamParser.hpp"

#include "FrameHeader.hpp"
#include "platform/Log.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>

namespace media {
namespace {

// Bytes searched for the first two consecutive frames before the stream counts as no audio.
constexpr std::size_t kSniffLimit = 64 * 1024;
// Bytes held while sniffing: the window and a little more, so that a header straddling the window's
// end can still be read. A hard limit: once this much is held, a frame that would run past it counts
// as no frame, since waiting for its end could never be answered.
constexpr std::size_t kSniffBuffer = kSniffLimit + 16;
// Frames decoded to learn whether an AAC stream carries SBR or PS (HE-AAC, HE-AAC v2).
constexpr int kProbeFrames = 3;

// Let unique_ptr release FFmpeg contexts with their matching free calls.
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ParserDeleter {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserDeleter>;

// Where a chain of two frames of one kind starts in bytes, or why there is none yet.
enum class Sniff { Found, NeedMore, None };

// Precondition: at < size. NeedMore means the second header is not fully held yet; for example, a
// 417-byte frame at offset 0 with 300 bytes held gives next = 417, which is past the end. Found
// requires the second header to carry the first one's signature.
Sniff findChain(FrameKind kind, const std::uint8_t* bytes, std::size_t size, std::size_t at) {
    auto first = readFrameHeader(kind, bytes + at, size - at);
    if (!first) return Sniff::None;
    std::size_t next = at + first->frameLength;
    std::size_t headerSize = kind == FrameKind::Mpeg ? kMpegHeaderSize : kAdtsHeaderSize;
    if (next + headerSize > size) return Sniff::NeedMore;
    auto second = readFrameHeader(kind, bytes + next, size - next);
    return second && second->signature == first->signature ? Sniff::Found : Sniff::None;
}

// State moves one way: sniffing (kind_ unset, pending_ filling), then framing (kind_, parser_ and
// codec_ set), then ready once the first frame is delivered. failed_ and closed_ reject all later
// input.
class FfmpegStreamParser final : public AudioStreamParser {
public:
    FfmpegStreamParser(FileType hint, PropertyListener properties, PacketsListener packets)
        : hint_(hint)
        , properties_(std::move(properties))
        , packets_(std::move(packets)) {}

    ~FfmpegStreamParser() override { close(); }

    // The batch is rebuilt on each call, so the listener sees only frames completed during this
    // call. It is still called when consume() returns an error after some frames were found.
    Status parseBytes(const std::uint8_t* data, std::size_t size, bool) override {
        if (closed_) return status::InvalidState;
        if (failed_) return status::InvalidFile;
        batchBytes_.clear();
        batchDescs_.clear();
        Status result = consume(data, size);
        if (!batchDescs_.empty() && packets_)
            packets_(batchBytes_.data(), std::uint32_t(batchBytes_.size()), std::uint32_t(batchDescs_.size()),
                     batchDescs_.data());
        return result;
    }

    // Repeating this is harmless, and the destructor calls it. Afterwards parseBytes() refuses
    // input, but the property getters still answer from stored values.
    Status close() override {
        closed_ = true;
        parser_.reset();
        codec_.reset();
        probe_.reset();
        return status::Ok;
    }

    Status dataFormat(StreamDescription* out) const override {
        if (!ready_) return status::UnknownProperty;
        *out = base_;
        return status::Ok;
    }
    Status formatList(std::vector<StreamDescription>* out) const override {
        if (!ready_) return status::UnknownProperty;
        *out = formats_;
        return status::Ok;
    }
    Status dataOffset(std::int64_t* out) const override {
        if (!ready_) return status::UnknownProperty;
        *out = std::int64_t(dataOffset_);
        return status::Ok;
    }
    Status audioDataByteCount(std::uint64_t*) const override {
        return status::UnknownProperty; // a live stream has no known length
    }
    // Taken from the first frame's header, not from the frames seen since.
    Status packetSizeUpperBound(std::uint32_t* out) const override {
        if (!ready_) return status::UnknownProperty;
        *out = first_.upperBound;
        return status::Ok;
    }
    Status maximumPacketSize(std::uint32_t* out) const override {
        if (!ready_) return status::UnknownProperty;
        *out = maximumPacket_;
        return status::Ok;
    }
    Status magicCookieData(std::vector<std::uint8_t>* out) const override {
        if (!ready_ || cookie_.empty()) return status::UnknownProperty;
        *out = cookie_;
        return status::Ok;
    }
    // Reports the hint until a frame kind is detected; after that it reports the detected kind,
    // which can differ from the hint.
    FileType fileType() const override {
        if (!kind_) return hint_;
        return *kind_ == FrameKind::Mpeg ? FileType::MP3 : FileType::AACADTS;
    }

private:
    // skipRemaining_ carries an ID3 tag that runs past the bytes held so far, so the skip
    // continues across calls.
    Status consume(const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            if (skipRemaining_ > 0) {
                std::size_t skip = std::min(skipRemaining_, size);
                skipRemaining_ -= skip;
                consumedBefore_ += skip;
                data += skip;
                size -= skip;
                continue;
            }
            if (!kind_) {
                // Tags and the search for the first frames need the bytes in one piece.
                std::size_t take = std::min(size, kSniffBuffer - pending_.size());
                if (take == 0) return noAudio(); // every call takes bytes or fails
                pending_.insert(pending_.end(), data, data + take);
                data += take;
                size -= take;
                Status s = sniff();
                if (s != status::Ok) return s;
                continue;
            }
            // Once the kind is known, the whole remainder goes to the framer in one pass.
            feed(data, size);
            return status::Ok;
        }
        return status::Ok;
    }

    // Finds ID3 tags and the first frames in pending_, then hands the rest to the framer.
    Status sniff() {
        for (;;) {
            // An ID3 header needs 10 bytes. With fewer bytes the tag search still ends early when
            // the first three bytes are not "ID3"; with fewer than three bytes it waits for more
            // input.
            if (pending_.size() < 10) {
                if (!id3Checked_ && pending_.size() >= 3 && std::memcmp(pending_.data(), "ID3", 3) != 0)
                    id3Checked_ = true;
                if (!id3Checked_) return status::Ok;
            }
            // A size of zero ends the tag search for good.
            std::size_t tag = id3Checked_ ? 0 : id3TagSize(pending_.data(), pending_.size());
            if (tag == 0) {
                id3Checked_ = true;
                break;
            }
            // Another tag may follow this one.
            std::size_t drop = std::min(tag, pending_.size());
            pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(drop));
            consumedBefore_ += drop;
            skipRemaining_ = tag - drop;
            if (skipRemaining_ > 0) return status::Ok;
        }
        // The hint only sets which kind is tried first at each offset; a stream of the other kind
        // is still accepted.
        FrameKind preferred = hint_ == FileType::MP3 ? FrameKind::Mpeg : FrameKind::Adts;
        FrameKind other = preferred == FrameKind::Mpeg ? FrameKind::Adts : FrameKind::Mpeg;
        const std::uint8_t* bytes = pending_.data();
        std::size_t n = pending_.size();
        // Every offset holding the 0xFF sync byte is tried, and the scan restarts from the start
        // of pending_ on each call.
        for (std::size_t at = 0; at + kMpegHeaderSize <= n; ++at) {
            if (bytes[at] != 0xFF) continue;
            for (FrameKind kind : {preferred, other}) {
                Sniff found = findChain(kind, bytes, n, at);
                // Decided once the next header is here, unless the buffer is full.
                if (found == Sniff::NeedMore && n < kSniffBuffer) return status::Ok;
                if (found == Sniff::Found) return begin(kind, at);
            }
        }
        // Below kSniffLimit with nothing found, the parser keeps waiting for more input.
        if (n >= kSniffLimit) return noAudio();
        return status::Ok;
    }

    Status noAudio() {
        failed_ = true;
        platform::log("AudioStreamParser: no audio frames in the first " + std::to_string(kSniffLimit) +
                      " bytes");
        return status::InvalidFile;
    }

    Status begin(FrameKind kind, std::size_t at) {
        const AVCodec* codec =
            avcodec_find_decoder(kind == FrameKind::Mpeg ? AV_CODEC_ID_MP3 : AV_CODEC_ID_AAC);
        AVCodecID id = kind == FrameKind::Mpeg ? AV_CODEC_ID_MP3 : AV_CODEC_ID_AAC;
        if (!codec) {
            failed_ = true;
            return status::NoDecoder;
        }
        parser_.reset(av_parser_init(id));
        codec_.reset(avcodec_alloc_context3(codec));
        if (!parser_ || !codec_) {
            failed_ = true;
            return status::OutOfMemory;
        }
        kind_ = kind;
        // Counts dropped tag bytes plus the junk before the frame. For example, a 2000-byte tag
        // followed by a frame at pending offset 5 gives 2005.
        dataOffset_ = consumedBefore_ + at;
        std::vector<std::uint8_t> rest(pending_.begin() + std::ptrdiff_t(at), pending_.end());
        pending_.clear();
        // Releases the sniff buffer's memory, since pending_ is not used again.
        pending_.shrink_to_fit();
        feed(rest.data(), rest.size());
        return status::Ok;
    }

    // The framer may read a little past its input, so it reads from a padded copy.
    void feed(const std::uint8_t* input, std::size_t size) {
        padded_.assign(input, input + size);
        padded_.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        const std::uint8_t* data = padded_.data();
        while (size > 0) {
            std::uint8_t* out = nullptr;
            int outSize = 0;
            // Each parse call is capped at 1 MiB so the length fits in an int; the loop continues
            // with the rest.
            int used = av_parser_parse2(parser_.get(), codec_.get(), &out, &outSize, data,
                                        int(std::min<std::size_t>(size, 1 << 20)), AV_NOPTS_VALUE,
                                        AV_NOPTS_VALUE, 0);
            if (used < 0) break;
            data += used;
            size -= std::size_t(used);
            if (outSize > 0) accept(out, std::size_t(outSize));
            // Stops when the parser reports an error or makes no progress, so the loop cannot
            // spin.
            if (used == 0 && outSize == 0) break;
        }
    }

    // The framer may hand out garbage before a frame, or a false frame found in garbage that
    // swallows real ones: only whole frames of this stream's format go on. A packet that is not
    // exactly one frame is searched for frames that are followed by another frame or by its end.
    void accept(const std::uint8_t* packet, std::size_t size) {
        // Fast path: the packet is exactly one frame.
        if (auto header = frameAt(packet, size, 0); header && header->frameLength == size) {
            deliver(*header, packet, size);
            return;
        }
        std::size_t at = 0;
        std::size_t kept = 0;
        while (at + kMpegHeaderSize <= size) {
            auto header = frameAt(packet, size, at);
            std::size_t end = header ? at + header->frameLength : 0;
            // A frame is kept only if it fits in the packet and ends the packet or is followed by
            // another valid header; otherwise the search moves on by one byte. For example, 10
            // junk bytes followed by a 417-byte frame deliver the frame and add 10 to dropped_.
            if (header && end <= size && (end == size || frameAt(packet, size, end))) {
                deliver(*header, packet + at, header->frameLength);
                kept += header->frameLength;
                at = end;
            } else {
                ++at;
            }
        }
        dropped_ += size - kept;
    }

    std::optional<FrameHeader> frameAt(const std::uint8_t* bytes, std::size_t size, std::size_t at) const {
        if (at >= size || bytes[at] != 0xFF) return std::nullopt;
        auto header = readFrameHeader(*kind_, bytes + at, size - at);
        // Once ready, only frames carrying the first frame's signature pass, which rejects false
        // syncs with a different layout.
        if (!header || (ready_ && header->signature != first_.signature)) return std::nullopt;
        return header;
    }

    void deliver(const FrameHeader& header, const std::uint8_t* frame, std::size_t size) {
        // announce() probes the first ADTS frame itself, so the first frame is not probed twice.
        if (!ready_)
            announce(header, frame, size);
        else if (probeLeft_ > 0)
            probe(frame, size);
        maximumPacket_ = std::max(maximumPacket_, std::uint32_t(size));
        PacketDescription d;
        // Offsets are relative to this call's batch, not to the stream.
        d.startOffset = std::int64_t(batchBytes_.size());
        d.dataByteSize = std::uint32_t(size);
        batchBytes_.insert(batchBytes_.end(), frame, frame + size);
        batchDescs_.push_back(d);
    }

    void announce(const FrameHeader& header, const std::uint8_t* frame, std::size_t size) {
        first_ = header;
        base_.sampleRate = header.sampleRate;
        base_.formatID = header.formatID;
        base_.framesPerPacket = header.framesPerPacket;
        base_.channelsPerFrame = header.channels;
        if (header.kind == FrameKind::Adts) {
            base_.formatFlags = header.objectType;
            // AudioSpecificConfig: object type, frequency index, channel configuration.
            cookie_ = {std::uint8_t((header.objectType << 3) | (header.frequencyIndex >> 1)),
                       std::uint8_t(((header.frequencyIndex & 1) << 7) | (header.channelConfig << 3))};
            startProbe();
            probe(frame, size);
        }
        formats_ = formatsFor();
        // Set before the listeners run, so the getters already answer from inside a callback.
        ready_ = true;
        for (auto p :
             {Property::DataFormat, Property::FormatList, Property::MagicCookieData,
              Property::PacketSizeUpperBound, Property::DataOffset, Property::ReadyToProducePackets}) {
            // MP3 has no cookie, so that property is not announced.
            if (p == Property::MagicCookieData && cookie_.empty()) continue;
            if (properties_) properties_(p);
        }
    }

    // Orders the list richest first: HE-AAC v2, then HE-AAC, then the core format. HE doubles the
    // rate and the frames per packet, so 24000 Hz and 1024 frames become 48000 Hz and 2048 frames;
    // v2 also sets two channels.
    std::vector<StreamDescription> formatsFor() const {
        std::vector<StreamDescription> list;
        if (sbr_) {
            StreamDescription he = base_;
            he.sampleRate = base_.sampleRate * 2;
            he.framesPerPacket = base_.framesPerPacket * 2;
            if (ps_) {
                StreamDescription v2 = he;
                v2.formatID = format::MPEG4AAC_HE_V2;
                v2.channelsPerFrame = 2;
                list.push_back(v2);
            }
            he.formatID = format::MPEG4AAC_HE;
            list.push_back(he);
        }
        list.push_back(base_);
        return list;
    }

    // If the decoder cannot be opened, no probing happens and the list stays core-only.
    void startProbe() {
        const AVCodec* aac = avcodec_find_decoder(AV_CODEC_ID_AAC);
        probe_.reset(aac ? avcodec_alloc_context3(aac) : nullptr);
        if (probe_ && avcodec_open2(probe_.get(), aac, nullptr) == 0) {
            probeLeft_ = kProbeFrames;
        } else {
            probe_.reset();
        }
    }

    // The ADTS header names the core format only; a decoded frame shows SBR (twice the rate) and PS
    // (stereo from a mono core).
    void probe(const std::uint8_t* frame, std::size_t size) {
        // Every call uses up one of the probe frames whether or not it decodes, so at most
        // kProbeFrames frames are tried.
        if (!probe_ || probeLeft_ <= 0) return;
        --probeLeft_;
        AVPacket* packet = av_packet_alloc();
        AVFrame* decoded = av_frame_alloc();
        if (packet && decoded && av_new_packet(packet, int(size)) == 0) {
            std::memcpy(packet->data, frame, size);
            if (avcodec_send_packet(probe_.get(), packet) == 0 &&
                avcodec_receive_frame(probe_.get(), decoded) == 0) {
                bool sbr = decoded->sample_rate >= int(base_.sampleRate) * 2;
                bool ps = sbr && base_.channelsPerFrame == 1 && decoded->ch_layout.nb_channels == 2;
                if (sbr != sbr_ || ps != ps_) {
                    sbr_ = sbr;
                    ps_ = ps;
                    formats_ = formatsFor();
                    // During announce() ready_ is still false, so a change found on the first
                    // frame goes into the list built there and no separate FormatList is sent.
                    if (ready_ && properties_) properties_(Property::FormatList);
                }
            }
        }
        av_packet_free(&packet);
        av_frame_free(&decoded);
        // The decoder is freed after the last probe frame.
        if (probeLeft_ <= 0) probe_.reset();
    }

    FileType hint_;
    PropertyListener properties_;
    PacketsListener packets_;
    bool closed_ = false;
    bool failed_ = false;
    bool id3Checked_ = false;
    // Bytes of an ID3 tag still to be skipped from later input.
    std::size_t skipRemaining_ = 0;
    // Bytes dropped before pending_[0]; the base for dataOffset_.
    std::size_t consumedBefore_ = 0;
    std::vector<std::uint8_t> pending_;
    std::optional<FrameKind> kind_;
    ParserPtr parser_;
    CodecContextPtr codec_;
    CodecContextPtr probe_;
    int probeLeft_ = 0;
    bool sbr_ = false;
    bool ps_ = false;
    bool ready_ = false;
    FrameHeader first_;
    StreamDescription base_;
    std::vector<StreamDescription> formats_;
    std::vector<std::uint8_t> cookie_;
    std::size_t dataOffset_ = 0;
    // Bytes of framer output that accept() discarded as not belonging to any frame.
    std::size_t dropped_ = 0;
    std::uint32_t maximumPacket_ = 0;
    std::vector<std::uint8_t> padded_;
    std::vector<std::uint8_t> batchBytes_;
    std::vector<PacketDescription> batchDescs_;
};

} // namespace

// Only the MP3 and ADTS hints are accepted. status may be null, in which case the outcome is known
// only from the returned pointer.
std::unique_ptr<AudioStreamParser> AudioStreamParser::open(FileType hint, PropertyListener propertyListener,
                                                           PacketsListener packetsListener, Status* status) {
    if (hint != FileType::MP3 && hint != FileType::AACADTS) {
        if (status) *status = status::UnsupportedFileType;
        return nullptr;
    }
    if (status) *status = status::Ok;
    return std::make_unique<FfmpegStreamParser>(hint, std::move(propertyListener),
                                                std::move(packetsListener));
}

} // namespace media
