// CStreamReadFilterGzip: decodes gzip data from its source through zlib's
// inflate. Only the gzip wrapper is accepted; members that follow one another
// are decoded as one stream, and decoding ends where no member begins.
#pragma once

#include <zlib.h>

#include "base/io/StreamReadBase.h"

class CStreamReadFilterGzip : public CStreamReadFilterBase {
public:
    explicit CStreamReadFilterGzip(IStreamRead* source);
    ~CStreamReadFilterGzip() override;

    bool Read(void* buffer, uint32_t* count) override;

private:
    // After a member's end: true when input remains and begins another.
    bool NextMemberFollows();

    z_stream m_stream;
    int m_result;  // the initialisation's until the first Read
    unsigned char m_input[kInputSize];
};
