/*
 * Checks the gzip, bzip2 and xz read filters against data compressed here with zlib, libbzip2 and
 * liblzma. Each test puts the compressed bytes in a CMemoryStreamRead and wraps it in a filter
 * from MakeFilter. It then pulls the output through Drain, ReadLine, Skip or ReadExact, and checks
 * both the text and the error that GetError reports. The cases vary how the source hands out its
 * bytes and how much room each Read gets. They cover concatenated members, trailing bytes,
 * truncation, corruption, empty input and a failing source. The filter receives only a pointer to
 * its source, so the source must outlive it.
 */
#include "base/io/StreamReadFilterBZip2.h"
#include "base/io/StreamReadFilterGzip.h"
#include "base/io/StreamReadFilterXz.h"

#include "tests/base/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using qvtest::CMemoryStreamRead;

namespace {

// Fixtures are compressed here with the libraries' own encoders.

std::string Gzip(const std::string& data) {
    // Adding 16 to the 15-bit window makes zlib write a gzip header and trailer instead of a zlib
    // wrapper; level 9 asks for the strongest compression.
    z_stream z = {};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound plus slack leaves room for the whole result, so the single Z_FINISH call must
    // reach Z_STREAM_END; the string is then cut to total_out.
    std::string out(deflateBound(&z, data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Blocks of 100 kB, so that a cut file still holds whole blocks.
std::string BZip2(const std::string& data) {
    // The room is the input plus one percent plus 600 bytes, the worst-case growth libbzip2 allows
    // for, so one buffer-to-buffer call fits. size goes in as the room and comes back as the bytes
    // written.
    std::string out(data.size() + data.size() / 100 + 600, '\0');
    unsigned int size = static_cast<unsigned int>(out.size());
    // Verbosity 0 and work factor 0 leave the library at its defaults.
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(&out[0], &size, const_cast<char*>(data.data()),
                                       static_cast<unsigned int>(data.size()), 1, 0, 0),
              BZ_OK);
    out.resize(size);
    return out;
}

std::string Xz(const std::string& data) {
    std::string out(lzma_stream_buffer_bound(data.size()), '\0');
    // lzma_easy_buffer_encode writes from position size onward and advances it, so size must start
    // at 0. The stream bound makes one call enough for preset 6 with a CRC64 check.
    size_t size = 0;
    EXPECT_EQ(lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(data.data()),
                                      data.size(), reinterpret_cast<uint8_t*>(&out[0]), &size, out.size()),
              LZMA_OK);
    out.resize(size);
    return out;
}

// Text with some repetition and some noise, so every format produces several
// blocks of input and output.
std::string Sample(size_t n, unsigned seed) {
    std::string s;
    while (s.size() < n) {
        // A linear congruential step makes the text depend only on n and seed, so every format and
        // every run sees the same bytes. The top byte of the state adds one arbitrary byte after
        // each line, possibly NUL.
        seed = seed * 1103515245u + 12345u;
        s += "line " + std::to_string(seed % 977) + " of the sample\r\n";
        s += static_cast<char>(seed >> 24);
    }
    // The last line is usually cut partway, so the result is exactly n bytes.
    s.resize(n);
    return s;
}

enum Format { kGzip, kBZip2, kXz };
const char* const kFormatNames[] = {"gzip", "bzip2", "xz"};

std::string Compress(Format format, const std::string& data) {
    // Any format other than gzip or bzip2 falls through to xz.
    return format == kGzip ? Gzip(data) : format == kBZip2 ? BZip2(data) : Xz(data);
}

// The filter gets only the raw source pointer, so the tests declare the source before the filter,
// and the source is destroyed after it.
std::unique_ptr<IStreamReadFilter> MakeFilter(Format format, IStreamRead* source) {
    if (format == kGzip)
        return std::unique_ptr<IStreamReadFilter>(new CStreamReadFilterGzip(source));
    if (format == kBZip2)
        return std::unique_ptr<IStreamReadFilter>(new CStreamReadFilterBZip2(source));
    return std::unique_ptr<IStreamReadFilter>(new CStreamReadFilterXz(source));
}

// Reads until the first false result, with at most `room` bytes per call.
std::string Drain(IStreamRead& stream, uint32_t room) {
    std::string out;
    std::string buffer(room, '\0');
    // The call limit ends the loop if a stream never reports false, turning a hang into a failed
    // comparison.
    for (int calls = 0; calls < 10000000; calls++) {
        // count is reset before each call because Read uses it both for the room offered and for
        // the bytes delivered.
        uint32_t count = room;
        bool ok = stream.Read(&buffer[0], &count);
        EXPECT_LE(count, room);
        // Bytes reported by the false call are not kept; the first test expects such a call to
        // report 0.
        if (!ok)
            break;
        out.append(buffer, 0, count);
    }
    return out;
}

TEST(StreamReadFilterTest, DecodesEveryFormatWhateverTheChunking) {
    const std::string data = Sample(200000, 7);
    // Each shape pairs a source chunk size with the room per Read: one huge chunk, one byte at a
    // time from the source, one byte at a time out of the filter, and small odd sizes on both
    // sides, so boundaries land inside headers, blocks and trailers.
    const struct {
        size_t sourceChunk;
        uint32_t room;
    } shapes[] = {{1 << 30, 65536}, {1000, 4096}, {1, 1000}, {16384, 1}, {3, 7}};
    for (Format format : {kGzip, kBZip2, kXz}) {
        const std::string packed = Compress(format, data);
        for (const auto& shape : shapes) {
            CMemoryStreamRead source(packed, shape.sourceChunk);
            auto filter = MakeFilter(format, &source);
            EXPECT_TRUE(Drain(*filter, shape.room) == data)
                << kFormatNames[format] << " chunk " << shape.sourceChunk << " room " << shape.room;
            EXPECT_EQ(filter->GetError()->category, TStreamError::kNone) << kFormatNames[format];
            // After the end every further Read is false.
            char c;
            uint32_t count = 1;
            EXPECT_FALSE(filter->Read(&c, &count)) << kFormatNames[format];
            EXPECT_EQ(count, 0u);
            // The source is read in chunks of at most 16 KiB.
            for (uint32_t asked : source.asked)
                EXPECT_EQ(asked, 16384u);
            // Stops at the first failing shape so one fault is not repeated across all fifteen
            // runs of three formats by five shapes.
            if (HasFailure())
                return;
        }
    }
}

TEST(StreamReadFilterTest, ConcatenatedData) {
    const std::string one = Sample(30000, 1), two = Sample(20000, 2);
    const struct {
        Format format;
        bool bothMembers;
    } cases[] = {
        {kGzip, true},  // members one after another, as cat makes them
        {kBZip2, true},
        {kXz, true},
    };
    for (const auto& c : cases) {
        // Two members are compressed separately and joined byte for byte, then handed out 5000
        // bytes at a time, so member boundaries need not line up with source reads.
        CMemoryStreamRead source(Compress(c.format, one) + Compress(c.format, two), 5000);
        auto filter = MakeFilter(c.format, &source);
        EXPECT_TRUE(Drain(*filter, 4096) == (c.bothMembers ? one + two : one)) << kFormatNames[c.format];
        EXPECT_EQ(filter->GetError()->category, TStreamError::kNone) << kFormatNames[c.format];
    }
    // Three gzip members, the middle one empty, each boundary at every
    // chunking of the source: all of them decoded, nothing between.
    const std::string gz = Gzip(one) + Gzip("") + Gzip(two);
    // Chunks of 1, 7 and 16384 bytes move each member boundary to a different place within a
    // source read; the empty member adds nothing to the output.
    for (size_t chunk : {size_t(1), size_t(7), size_t(16384)}) {
        CMemoryStreamRead source(gz, chunk);
        CStreamReadFilterGzip filter(&source);
        EXPECT_TRUE(Drain(filter, 3000) == one + two) << "chunk " << chunk;
        EXPECT_EQ(filter.GetError()->category, TStreamError::kNone) << "chunk " << chunk;
    }
    // A damaged second member is an error, not a quiet end.
    std::string damaged = Gzip(one) + Gzip(two);
    // The byte five from the end lies in the CRC32 field of the second member's gzip trailer, so
    // its data decodes but the check fails.
    damaged[damaged.size() - 5] ^= 0x55;
    CMemoryStreamRead source(damaged);
    CStreamReadFilterGzip filter(&source);
    Drain(filter, 4096);
    EXPECT_EQ(filter.GetError()->category, TStreamError::kDecompression);
}

TEST(StreamReadFilterTest, GzipLeavesWhatFollowsItsMember) {
    const std::string data = Sample(1000, 3);
    // Unlike the "not gzip at all" input below, bytes that follow a complete member are expected
    // to end the output quietly, with no error.
    CMemoryStreamRead source(Gzip(data) + "trailing bytes that are not gzip");
    CStreamReadFilterGzip filter(&source);
    EXPECT_EQ(Drain(filter, 4096), data);
    EXPECT_EQ(filter.GetError()->category, TStreamError::kNone);
}

TEST(StreamReadFilterTest, TruncatedDataYieldsItsPrefixThenAnError) {
    const std::string data = Sample(300000, 4);
    const struct {
        Format format;
        const char* text;
    } cases[] = {
        {kGzip, "Decompression error"},
        {kBZip2, "Decompression error"},
        {kXz, "XZ Decompression error 10"},  // LZMA_BUF_ERROR: the input ended
    };
    for (const auto& c : cases) {
        std::string packed = Compress(c.format, data);
        // Only the first half of the compressed bytes is offered, so decoding runs out of input
        // before the end of the stream.
        CMemoryStreamRead source(packed.substr(0, packed.size() / 2));
        auto filter = MakeFilter(c.format, &source);
        std::string got = Drain(*filter, 8192);
        // More than 10000 bytes must come out before the error. For bzip2 that needs the first
        // whole block ahead of the cut, and all output must match the start of the data exactly.
        EXPECT_GT(got.size(), 10000u) << kFormatNames[c.format];
        EXPECT_LT(got.size(), data.size()) << kFormatNames[c.format];
        EXPECT_TRUE(got == data.substr(0, got.size())) << kFormatNames[c.format];
        const TStreamError* error = filter->GetError();
        EXPECT_EQ(error->category, TStreamError::kDecompression) << kFormatNames[c.format];
        EXPECT_EQ(error->code, 0);
        EXPECT_STREQ(error->text.Data(), c.text);
    }
}

TEST(StreamReadFilterTest, CorruptOrEmptyInput) {
    std::string xz = Xz(Sample(5000, 5));
    std::string badMagic = xz;
    // badMagic changes the first byte of the xz header, while badPayload flips bits in the middle
    // of the compressed data, as the bzip2 and gzip copies below also do.
    badMagic[0] = 'X';
    std::string badPayload = xz;
    badPayload[xz.size() / 2] ^= 0x55;
    std::string bz = BZip2(Sample(5000, 5));
    bz[bz.size() / 2] ^= 0x55;
    std::string gz = Gzip(Sample(5000, 5));
    gz[gz.size() - 5] ^= 0x55;  // the CRC of the member
    // Empty input is expected to be an error for every format, not an empty result.
    const struct {
        Format format;
        std::string input;
        const char* text;
    } cases[] = {
        {kGzip, "", "Decompression error"},
        {kGzip, "not gzip at all", "Decompression error"},
        {kGzip, gz, "Decompression error"},
        {kBZip2, "", "Decompression error"},
        {kBZip2, bz, "Decompression error"},
        {kXz, "", "XZ Decompression error 10"},
        {kXz, badMagic, "XZ Decompression error 7"},    // LZMA_FORMAT_ERROR
        {kXz, badPayload, "XZ Decompression error 9"},  // LZMA_DATA_ERROR
    };
    for (const auto& c : cases) {
        CMemoryStreamRead source(c.input);
        auto filter = MakeFilter(c.format, &source);
        Drain(*filter, 4096);
        EXPECT_EQ(filter->GetError()->category, TStreamError::kDecompression)
            << kFormatNames[c.format] << " input of " << c.input.size();
        EXPECT_STREQ(filter->GetError()->text.Data(), c.text)
            << kFormatNames[c.format] << " input of " << c.input.size();
        // It stays failed.
        char byte;
        uint32_t count = 1;
        // A one-byte Read after the failure must still return false.
        EXPECT_FALSE(filter->Read(&byte, &count));
    }
}

TEST(StreamReadFilterTest, SourceFailureEndsTheInput) {
    for (Format format : {kGzip, kBZip2, kXz}) {
        CMemoryStreamRead source(Compress(format, Sample(300000, 6)), 1000);
        // The source fails once half its bytes are given out. The filter is expected to report a
        // decompression error, while the source keeps its own system error.
        source.failAt = source.data.size() / 2;
        auto filter = MakeFilter(format, &source);
        Drain(*filter, 4096);
        EXPECT_EQ(filter->GetError()->category, TStreamError::kDecompression) << kFormatNames[format];
        EXPECT_EQ(source.GetError()->category, TStreamError::kSystem);
    }
}

TEST(StreamReadFilterTest, LinesThroughAFilter) {
    std::string text = "first\r\nsecond\n\n" + std::string(1000, 'L') + "\nlast";
    for (Format format : {kGzip, kBZip2, kXz}) {
        // With three-byte chunks of compressed input, each line is assembled across many source
        // reads.
        CMemoryStreamRead source(Compress(format, text), 3);
        auto filter = MakeFilter(format, &source);
        std::vector<std::string> lines;
        Estring line;
        while (filter->ReadLine(line))
            lines.push_back(line.Data());
        // The CR LF, the lone LF, the empty line and the last line without an end each give one
        // entry, with no line-end bytes kept.
        EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", std::string(1000, 'L'), "last"}))
            << kFormatNames[format];
        EXPECT_EQ(filter->GetError()->category, TStreamError::kNone);
    }
}

TEST(StreamReadFilterTest, ReadExactAndSkipThroughAFilter) {
    const std::string data = Sample(100000, 8);
    for (Format format : {kGzip, kBZip2, kXz}) {
        CMemoryStreamRead source(Compress(format, data), 777);
        auto filter = MakeFilter(format, &source);
        // Skip and ReadExact go through the filter's Read. After skipping 50000 and reading 40000
        // bytes, 10000 are left, so asking for 10001 fails.
        ASSERT_TRUE(filter->Skip(50000));
        std::string buffer(40000, '\0');
        ASSERT_TRUE(filter->ReadExact(&buffer[0], 40000));
        EXPECT_TRUE(buffer == data.substr(50000, 40000)) << kFormatNames[format];
        EXPECT_FALSE(filter->ReadExact(&buffer[0], 10001));
        // Running out before ReadExact is satisfied is expected to leave no error set.
        EXPECT_EQ(filter->GetError()->category, TStreamError::kNone);
    }
}

}  // namespace
