/*
 * Feeds MP3 and ADTS AAC bytes to AudioStreamParser in pieces of varied sizes and checks what its
 * two callbacks report: the packets, which must be the stream's own frames whatever the split, and
 * the order of the properties. Fixture files from SKORA_AUDIO_FIXTURES give packet counts and
 * formats to compare against, and streams built in the tests add ID3 tags, random garbage and a
 * frame header near the end of the sniffing window. The parser's getters are queried after
 * parsing; open() is also tried on file types it refuses, and the parser is tried on non-audio
 * input and before any frame.
 */
#include "media/AudioStreamParser.hpp"

#include "platform/Log.hpp"

#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <random>

using media::AudioStreamParser;
using media::FileType;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The folder comes from a compile-time macro; a missing fixture yields empty bytes, which the
// parameterised test rejects before parsing.
Bytes fixture(const std::string& name) {
    std::ifstream in(std::string(SKORA_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Everything a parser reported, in order.
struct Parsed {
    std::vector<Bytes> packets;
    std::vector<AudioStreamParser::Property> properties;
    media::Status lastStatus = 0;
    // Owns the parser, so the getters can be queried once parsing is done.
    std::unique_ptr<AudioStreamParser> parser;
};

// Feeds bytes in pieces of the given sizes (cycled); 0 means all at once.
Parsed parse(const Bytes& bytes, FileType hint, std::vector<std::size_t> pieces = {0}) {
    // The callbacks capture r, the address of this heap object, which stays put while the bytes
    // are fed; the filled object is moved out at the end.
    auto result = std::make_unique<Parsed>();
    Parsed* r = result.get();
    r->parser = AudioStreamParser::open(
        hint, [r](AudioStreamParser::Property p) { r->properties.push_back(p); },
        [r](const std::uint8_t* data, std::uint32_t size, std::uint32_t count,
            const media::PacketDescription* d) {
            for (std::uint32_t i = 0; i < count; ++i) {
                // Each packet description must lie inside the buffer passed with it; each packet
                // is then copied out as its own byte vector.
                EXPECT_LE(std::uint64_t(d[i].startOffset) + d[i].dataByteSize, size);
                r->packets.emplace_back(data + d[i].startOffset, data + d[i].startOffset + d[i].dataByteSize);
            }
        });
    std::size_t at = 0;
    // Piece sizes are cycled, 0 takes all the rest and the last piece is clipped to what remains:
    // 10 bytes with {3, 1} go in as 3, 1, 3, 1, 2.
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        std::size_t piece = pieces[i % pieces.size()];
        std::size_t n = piece == 0 ? bytes.size() - at : std::min(piece, bytes.size() - at);
        media::Status s = r->parser->parseBytes(bytes.data() + at, n);
        // Only nonzero statuses are kept, so lastStatus is the latest failure, or 0 if no call
        // failed.
        if (s != 0) r->lastStatus = s;
        at += n;
    }
    return std::move(*result);
}

// Expected results for one fixture parsed under one file-type hint.
struct FixtureCase {
    const char* file;
    FileType hint;
    std::size_t packets;
    double sampleRate;
    std::uint32_t channels;
    std::uint32_t framesPerPacket;
    std::uint32_t formatID;
};

// Google Test prints a case this way in failure messages.
void PrintTo(const FixtureCase& c, std::ostream* out) {
    *out << c.file << (c.hint == FileType::MP3 ? " as MP3" : " as ADTS");
}

// Test names may hold only letters, digits and underscores: "chords-mono22k.mp3" with the MP3 hint
// becomes "chords_mono22k_mp3_hintMP3".
std::string caseName(const ::testing::TestParamInfo<FixtureCase>& info) {
    std::string name =
        std::string(info.param.file) + (info.param.hint == FileType::MP3 ? "_hintMP3" : "_hintADTS");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class ParserFixtures : public ::testing::TestWithParam<FixtureCase> {};

// Packet counts as ffprobe counts them for the committed fixtures.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ParserFixtures,
    ::testing::Values(
        FixtureCase{"chords.mp3", FileType::MP3, 155, 44100, 2, 1152, media::format::MPEGLayer3},
        FixtureCase{"chords.aac", FileType::AACADTS, 174, 44100, 2, 1024, media::format::MPEG4AAC},
        FixtureCase{"chords-mono22k.mp3", FileType::MP3, 156, 22050, 1, 576, media::format::MPEGLayer3},
        // The hint is wrong both ways; the frames decide.
        FixtureCase{"chords.mp3", FileType::AACADTS, 155, 44100, 2, 1152, media::format::MPEGLayer3},
        FixtureCase{"chords.aac", FileType::MP3, 174, 44100, 2, 1024, media::format::MPEG4AAC}),
    caseName);

TEST_P(ParserFixtures, AnySplitGivesTheSamePacketsAndFormat) {
    const auto& c = GetParam();
    Bytes bytes = fixture(c.file);
    ASSERT_FALSE(bytes.empty());
    Parsed whole = parse(bytes, c.hint);
    EXPECT_EQ(whole.lastStatus, 0);
    EXPECT_EQ(whole.packets.size(), c.packets);
    // The joined packets must equal the file, so these fixtures hold no tag or trailing bytes,
    // which is also why the data offset below is 0.
    Bytes joined;
    for (const auto& p : whole.packets)
        joined.insert(joined.end(), p.begin(), p.end());
    EXPECT_EQ(joined, bytes) << "the packets are the file, byte for byte";

    // One-byte, fixed and mixed pieces must give exactly the packets of the whole-buffer parse.
    EXPECT_EQ(parse(bytes, c.hint, {1}).packets, whole.packets);
    EXPECT_EQ(parse(bytes, c.hint, {2048}).packets, whole.packets);
    EXPECT_EQ(parse(bytes, c.hint, {3, 1, 700, 5, 4096, 2}).packets, whole.packets);

    media::StreamDescription format;
    ASSERT_EQ(whole.parser->dataFormat(&format), 0);
    EXPECT_EQ(format.sampleRate, c.sampleRate);
    EXPECT_EQ(format.channelsPerFrame, c.channels);
    EXPECT_EQ(format.framesPerPacket, c.framesPerPacket);
    EXPECT_EQ(format.formatID, c.formatID);
    std::uint32_t bound = 0, largest = 0;
    ASSERT_EQ(whole.parser->packetSizeUpperBound(&bound), 0);
    ASSERT_EQ(whole.parser->maximumPacketSize(&largest), 0);
    // The upper bound is a limit known from the format, the maximum the largest packet actually
    // seen.
    EXPECT_GE(bound, largest);
    for (const auto& p : whole.packets)
        EXPECT_LE(p.size(), largest);
    std::int64_t offset = -1;
    ASSERT_EQ(whole.parser->dataOffset(&offset), 0);
    EXPECT_EQ(offset, 0);
    // The properties come before the first packets, ready last.
    ASSERT_FALSE(whole.properties.empty());
    EXPECT_EQ(whole.properties.front(), AudioStreamParser::Property::DataFormat);
    EXPECT_EQ(whole.properties.back(), AudioStreamParser::Property::ReadyToProducePackets);
}

TEST(AudioStreamParser, AdtsHasAnAudioSpecificConfigAndAPlainAacFormatList) {
    Parsed aac = parse(fixture("chords.aac"), FileType::AACADTS);
    std::vector<std::uint8_t> cookie;
    ASSERT_EQ(aac.parser->magicCookieData(&cookie), 0);
    EXPECT_EQ(cookie, (Bytes{0x12, 0x10})); // AAC LC, 44.1 kHz, stereo
    std::vector<media::StreamDescription> list;
    ASSERT_EQ(aac.parser->formatList(&list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].formatID, media::format::MPEG4AAC);
    std::uint32_t bound = 0;
    aac.parser->packetSizeUpperBound(&bound);
    EXPECT_EQ(bound, 768u * 2 + 7); // two channels, header without CRC

    Parsed mp3 = parse(fixture("chords.mp3"), FileType::MP3);
    EXPECT_NE(mp3.parser->magicCookieData(&cookie), 0);
    mp3.parser->packetSizeUpperBound(&bound);
    EXPECT_EQ(bound, 1045u); // 320 kbit/s at 44.1 kHz, padded
}

TEST(AudioStreamParser, SkipsId3TagsEvenWhenTheyHoldFrameLikeBytes) {
    Bytes plain = fixture("chords.mp3");
    Parsed reference = parse(plain, FileType::MP3);

    // One-byte pieces make the tag's header arrive spread over many calls.
    Parsed tagged = parse(fixture("chords-id3.mp3"), FileType::MP3, {1});
    ASSERT_EQ(tagged.packets.size(), reference.packets.size());
    std::int64_t offset = 0;
    tagged.parser->dataOffset(&offset);
    EXPECT_EQ(offset, 0x4b + 10); // the tag's size from its header

    // A tag whose body is a run of valid frames must still be skipped whole.
    Bytes body;
    for (int i = 0; i < 3; ++i)
        body.insert(body.end(), reference.packets[std::size_t(i)].begin(),
                    reference.packets[std::size_t(i)].end());
    // An ID3v2.4 header: "ID3", version 4, revision 0, no flags, then the body size as four 7-bit
    // bytes, highest first; a body of 300 bytes gives 0, 0, 2, 44.
    Bytes tag = {'I', 'D', '3', 4, 0, 0};
    std::size_t n = body.size();
    for (int shift : {21, 14, 7, 0})
        tag.push_back(std::uint8_t((n >> shift) & 0x7f));
    tag.insert(tag.end(), body.begin(), body.end());
    Bytes stream = tag;
    stream.insert(stream.end(), plain.begin(), plain.end());
    for (std::vector<std::size_t> pieces : {std::vector<std::size_t>{0}, {1}, {7, 13}}) {
        Parsed p = parse(stream, FileType::MP3, pieces);
        EXPECT_EQ(p.packets, reference.packets);
        p.parser->dataOffset(&offset);
        // The offset counts the whole tag, its 10-byte header included.
        EXPECT_EQ(offset, std::int64_t(tag.size()));
    }
}

TEST(AudioStreamParser, ResynchronisesAfterGarbageAndHandsOutOnlyWholeFrames) {
    for (const char* file : {"chords.mp3", "chords.aac"}) {
        SCOPED_TRACE(file);
        FileType hint = std::string(file).ends_with(".mp3") ? FileType::MP3 : FileType::AACADTS;
        Parsed reference = parse(fixture(file), hint);
        // Leading garbage, then garbage full of sync-like bytes between frames 40 and 41.
        std::mt19937 random(7);
        Bytes garbage(3000);
        for (auto& b : garbage)
            b = std::uint8_t(random() % 5 == 0 ? 0xFF : random());
        // 500 garbage bytes lead the stream, and all 3000 go in just before frame 41.
        Bytes stream(garbage.begin(), garbage.begin() + 500);
        for (std::size_t i = 0; i < reference.packets.size(); ++i) {
            if (i == 41) stream.insert(stream.end(), garbage.begin(), garbage.end());
            stream.insert(stream.end(), reference.packets[i].begin(), reference.packets[i].end());
        }
        for (std::vector<std::size_t> pieces : {std::vector<std::size_t>{0}, {1}, {333}}) {
            Parsed p = parse(stream, hint, pieces);
            EXPECT_EQ(p.lastStatus, 0);
            // Every packet handed out is one of the stream's frames, in order; at most a few
            // frames around the garbage are lost.
            std::size_t next = 0;
            // Each packet must match a reference frame later than the one the previous packet
            // matched, so the output is an in-order subsequence of the frames.
            for (const auto& packet : p.packets) {
                while (next < reference.packets.size() && reference.packets[next] != packet)
                    ++next;
                ASSERT_LT(next, reference.packets.size()) << "a packet that is not a frame of the stream";
                ++next;
            }
            EXPECT_GE(p.packets.size(), reference.packets.size() - 3);
            // The leading garbage costs no frame and the tail comes through whole, so only frames
            // around the inner garbage may be lost.
            EXPECT_EQ(p.packets.front(), reference.packets.front());
            EXPECT_EQ(p.packets.back(), reference.packets.back());
        }
    }
}

TEST(AudioStreamParser, OtherFileTypesAndNonAudioFailCleanly) {
    for (FileType type :
         {FileType::WAVE, FileType::AIFC, FileType::AIFF, FileType::M4A, FileType::MPEG4, FileType::CAF}) {
        media::Status status = 0;
        // open() refuses these types before any bytes, reports UnsupportedFileType through the
        // status argument and accepts empty callbacks.
        EXPECT_EQ(AudioStreamParser::open(type, {}, {}, &status), nullptr);
        EXPECT_EQ(status, media::status::UnsupportedFileType);
    }
    platform::LogCapture log;
    std::string page = "<html><body>Not a stream</body></html>\n";
    Bytes html;
    while (html.size() < 70000)
        html.insert(html.end(), page.begin(), page.end());
    // Over 70000 bytes of HTML in 2048-byte pieces must end the search with InvalidFile and a
    // single log line, not one for each piece.
    Parsed p = parse(html, FileType::MP3, {2048});
    EXPECT_TRUE(p.packets.empty());
    EXPECT_EQ(p.lastStatus, media::status::InvalidFile);
    EXPECT_EQ(log.count("no audio frames"), 1u);
}

// A frame header near the end of the sniffing window whose frame would end beyond it: waiting for
// that end must not outlast the window, whatever the pieces the bytes come in.
TEST(AudioStreamParser, AFrameRunningPastTheSniffingWindowEndsTheSearch) {
    Bytes bytes(70000, 0);
    const Bytes longAdtsHeader = {0xFF, 0xF1, 0x50, 0x83, 0xFF, 0xFF, 0xFC}; // 8191 bytes, LC stereo
    std::copy(longAdtsHeader.begin(), longAdtsHeader.end(), bytes.begin() + 60000);
    // The bytes go in whole, in regular pieces, and in one large first piece followed by the rest.
    for (std::size_t piece : {std::size_t(0), std::size_t(1000), std::size_t(65552)}) {
        platform::LogCapture log;
        Parsed p = parse(bytes, FileType::AACADTS, {piece});
        EXPECT_TRUE(p.packets.empty()) << piece;
        EXPECT_EQ(p.lastStatus, media::status::InvalidFile) << piece;
        EXPECT_EQ(log.count("no audio frames"), 1u) << piece;
        // Once the search has failed, later bytes keep failing with InvalidFile.
        EXPECT_EQ(p.parser->parseBytes(bytes.data(), 10), media::status::InvalidFile);
    }
}

TEST(AudioStreamParser, PropertiesAreUnknownBeforeTheFirstFrames) {
    Bytes bytes = fixture("chords.mp3");
    // 300 bytes are too few for the first frames, so no property has been reported yet.
    Parsed p = parse(Bytes(bytes.begin(), bytes.begin() + 300), FileType::MP3);
    media::StreamDescription format;
    EXPECT_EQ(p.parser->dataFormat(&format), media::status::UnknownProperty);
    std::uint64_t count = 0;
    EXPECT_EQ(p.parser->audioDataByteCount(&count), media::status::UnknownProperty);
    EXPECT_TRUE(p.properties.empty());
    EXPECT_EQ(p.parser->close(), 0);
    // After close(), parsing more bytes fails.
    EXPECT_NE(p.parser->parseBytes(bytes.data(), 10), 0);
}

} // namespace
