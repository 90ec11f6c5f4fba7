// The stream player's parser callbacks, on the stream thread inside the parse call: the stream's
// properties, and the copying of parsed packets into the audio queue's buffers.
#include "media/AudioQueue.hpp"
#include "media/AudioStreamParser.hpp"
#include "playback/Vantor.hpp"
#include "playback/VantorLock.hpp"

#include <algorithm>
#include <cstring>

using ErrorCode = vantor::ErrorCode;

// Runs on the stream thread from inside parseBytes, which handleReadFromStream calls after
// releasing the lock, so taking the lock here does not block on itself. The values stored here
// (asbd_, the data offset and the byte count) are read later by createQueueLocked and the length
// bookkeeping.
void Vantor::handlePropertyChangeForFileStream(std::uint32_t propertyID) {
    using Property = media::AudioStreamParser::Property;
    Lock lock(*this);
    // Once a stop or failure has begun, or the parser has been closed, later property reports are
    // ignored.
    if (isFinishingLocked() || !audioFileStream_) return;
    switch (Property(propertyID)) {
    case Property::ReadyToProducePackets:
        // The flag is passed to the next parseBytes call and cleared by handleAudioPackets when
        // the first packets arrive.
        discontinuous_ = true;
        break;
    case Property::DataFormat:
        // A zero sample rate means no format has been stored yet. Once one has been stored, either
        // here or from the format list, later DataFormat reports leave asbd_ unchanged.
        if (asbd_.sampleRate == 0) {
            err_ = audioFileStream_->dataFormat(&asbd_);
            if (err_) failWithErrorCodeLocked(ErrorCode::FileStreamGetPropertyFailed);
        }
        break;
    case Property::FormatList: {
        std::vector<media::StreamDescription> list;
        err_ = audioFileStream_->formatList(&list);
        if (err_) {
            failWithErrorCodeLocked(ErrorCode::FileStreamGetPropertyFailed);
            break;
        }
        // The first HE-AAC or HE-AAC v2 entry replaces asbd_. If the list has neither, asbd_ keeps
        // the format that DataFormat gave, and createQueueLocked builds the queue from it.
        for (const auto& entry : list) {
            if (entry.formatID == media::format::MPEG4AAC_HE ||
                entry.formatID == media::format::MPEG4AAC_HE_V2) {
                asbd_ = entry;
                break;
            }
        }
        break;
    }
    case Property::DataOffset:
        err_ = audioFileStream_->dataOffset(&dataOffset_);
        if (err_) {
            failWithErrorCodeLocked(ErrorCode::FileStreamGetPropertyFailed);
            break;
        }
        haveDataOffset_ = true;
        // Whichever of the offset and the count arrives second sets fileLength_ to their sum,
        // replacing any Content-Length value. For example, offset 417 and count 1000000 give
        // 1000417.
        if (haveAudioDataByteCount_) fileLength_ = dataOffset_ + audioDataByteCount_;
        break;
    case Property::AudioDataByteCount: {
        std::uint64_t count = 0;
        err_ = audioFileStream_->audioDataByteCount(&count);
        if (err_) {
            failWithErrorCodeLocked(ErrorCode::FileStreamGetPropertyFailed);
            break;
        }
        // Clamping to half the range keeps the count from wrapping negative when it is cast to
        // int64, and leaves headroom for adding the data offset.
        audioDataByteCount_ = std::int64_t(std::min<std::uint64_t>(count, INT64_MAX / 2));
        haveAudioDataByteCount_ = true;
        if (haveDataOffset_) fileLength_ = dataOffset_ + audioDataByteCount_;
        break;
    }
    default:
        break;
    }
}

// The lock is taken for each short step rather than across the loop, because enqueueBuffer takes
// the lock itself and may block waiting for a free buffer.
void Vantor::handleAudioPackets(const std::uint8_t* data, std::uint32_t numberBytes,
                                std::uint32_t numberPackets,
                                const media::PacketDescription* packetDescriptions) {
    {
        Lock lock(*this);
        if (isFinishingLocked()) return;
        discontinuous_ = false;
        // The queue is created lazily on the first packets, because it needs the format and packet
        // sizes that the parser reports before any packets.
        if (!audioQueue_) createQueueLocked();
    }
    // Without packet descriptions the data has a constant packet size and is copied as raw bytes.
    if (!packetDescriptions) {
        copyConstantSizeData(data, numberBytes);
        return;
    }
    for (std::uint32_t i = 0; i < numberPackets; ++i) {
        const auto& packet = packetDescriptions[i];
        bool handOver = false;
        {
            Lock lock(*this);
            if (isFinishingLocked()) return;
            // A packet larger than a whole buffer could never fit, so it ends playback.
            if (packet.dataByteSize > packetBufferSize_) {
                failWithErrorCodeLocked(ErrorCode::AudioBufferTooSmall);
                return;
            }
            // The buffer is handed over when its free space cannot take the packet. For example,
            // with a 2048-byte buffer holding 1900 bytes, a 200-byte packet sees 148 bytes free
            // and triggers a hand-over.
            handOver = packetBufferSize_ - bytesFilled_ < packet.dataByteSize;
        }
        if (handOver) enqueueBuffer();
        bool full = false;
        {
            Lock lock(*this);
            if (isFinishingLocked()) return;
            // Checked again after relocking, because enqueueBuffer may have returned without
            // emptying the buffer.
            if (bytesFilled_ + packet.dataByteSize > packetBufferSize_) return;
            if (packet.startOffset < 0 ||
                std::uint64_t(packet.startOffset) + packet.dataByteSize > numberBytes)
                return;
            auto* buffer = audioQueueBuffer_[fillBufferIndex_];
            std::memcpy(buffer->data() + bytesFilled_, data + packet.startOffset, packet.dataByteSize);
            // The stored offset is the packet's position inside the queue buffer, not inside the
            // parser's data.
            packetDescs_[packetsFilled_] = {std::int64_t(bytesFilled_), packet.variableFramesInPacket,
                                            packet.dataByteSize};
            bytesFilled_ += packet.dataByteSize;
            ++packetsFilled_;
            // A buffer carries at most 512 descriptions, so it is handed over when they run out,
            // even if bytes remain free.
            full = packetsFilled_ >= std::uint32_t(kAQMaxPacketDescs);
        }
        if (full) enqueueBuffer();
    }
}

// Constant-size data: fill each buffer up to its size (never a fixed 2048, which a smaller buffer
// could not take, so that the copy would make no progress).
void Vantor::copyConstantSizeData(const std::uint8_t* data, std::uint32_t numberBytes) {
    std::uint32_t offset = 0;
    while (offset < numberBytes) {
        std::uint32_t remaining = numberBytes - offset;
        bool handOver = false;
        {
            Lock lock(*this);
            if (isFinishingLocked()) return;
            // The min keeps the subtraction from wrapping if bytesFilled_ ever exceeds the buffer
            // size.
            handOver = packetBufferSize_ - std::min(bytesFilled_, packetBufferSize_) < remaining;
        }
        if (handOver) enqueueBuffer();
        Lock lock(*this);
        // If the hand-over returned early and left the buffer full, copying would make no progress
        // and the loop would never end.
        if (isFinishingLocked() || bytesFilled_ >= packetBufferSize_) return;
        std::uint32_t copy = std::min(remaining, packetBufferSize_ - bytesFilled_);
        std::memcpy(audioQueueBuffer_[fillBufferIndex_]->data() + bytesFilled_, data + offset, copy);
        bytesFilled_ += copy;
        offset += copy;
        // Raw bytes carry no packet descriptions, so enqueueBuffer passes none for this buffer.
        packetsFilled_ = 0;
    }
}
