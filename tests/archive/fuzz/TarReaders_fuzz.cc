// The tar readers, plain and over gzip, bzip2 and xz, and the single-file
// compressors (and the Zstandard refusal) on arbitrary bytes.
//
// A mutated input seldom keeps a tar header's checksum right, and the walk
// takes no file whose first header sums wrong: most inputs would end there.
// So each input is read as it is, then once more with the checksum of every
// header of its chain made right (the headers where the walk would find
// them), plain and as a gzip stream, so that the fuzzer reaches the walk
// behind the headers and the walk over a decompressing stream.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "archive/ArchiveReaders.h"
#include "archive/TarHeaders.h"
#include "tests/archive/fuzz/ArchiveReaderFuzz.h"

namespace {

const size_t Block = 512;

const TArchiveHandler TarHandlers[] = {{ReadTarGzDirectory, 11},  {ReadGzipDirectory, 6},  {ReadTarDirectory, 7},
                                       {ReadTarBz2Directory, 12}, {ReadBzip2Directory, 9}, {ReadTarXzDirectory, 13},
                                       {ReadXzDirectory, 10},     {RefuseZstandard, -1}};
const int TarHandlerCount = int(sizeof TarHandlers / sizeof TarHandlers[0]);

bool IsZero(const uint8_t* block) {
    for (size_t i = 0; i < Block; i++)
        if (block[i] != 0)
            return false;
    return true;
}

void Resum(uint8_t* header) {
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (size_t i = 0; i < Block; i++)
        sum += header[i];
    char field[8];
    std::snprintf(field, sizeof field, "%06o", sum & 0777777);
    std::memcpy(header + 148, field, 7);
}

// Walks the chain of headers as the reader would and sums each one right;
// false when there was nothing to change.
bool ResumHeaders(std::vector<uint8_t>& bytes) {
    bool changed = false;
    size_t at = 0;
    while (at + Block <= bytes.size()) {
        uint8_t* header = bytes.data() + at;
        at += Block;
        if (IsZero(header))
            continue;
        uint8_t before[8];
        std::memcpy(before, header + 148, 8);
        Resum(header);
        changed = changed || std::memcmp(before, header + 148, 8) != 0;
        const uint8_t type = header[156];
        const int64_t size = ParseTarNumber(header + 124, 12);
        if (type >= '1' && type <= '6')
            continue;
        if (size < 0 || uint64_t(size) > bytes.size())
            break;
        at += (size_t(size) + Block - 1) / Block * Block;
    }
    return changed;
}

// The bytes as one gzip member; empty when zlib fails.
std::vector<uint8_t> Gzipped(const std::vector<uint8_t>& bytes) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::vector<uint8_t> out(deflateBound(&stream, uLong(bytes.size())) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::vector<uint8_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzArchiveReaders(TarHandlers, TarHandlerCount, data, size);
    if (size < Block || IsZero(data))
        return 0;
    std::vector<uint8_t> summed(data, data + size);
    if (ResumHeaders(summed))
        FuzzArchiveReaders(TarHandlers, TarHandlerCount, summed.data(), summed.size());
    const std::vector<uint8_t> gzipped = Gzipped(summed);
    if (!gzipped.empty())
        FuzzArchiveReaders(TarHandlers, TarHandlerCount, gzipped.data(), gzipped.size());
    return 0;
}
