#include "host/HostFrames.h"

#include "base/strings/Utf8Codec.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qvhost {

namespace {

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutU16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void PutInt(std::string& out, int32_t v) {
    PutU16(out, kParamInt);
    PutU16(out, 4);
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
}

const std::u32string kEmpty;

// A cells record: text up to a NUL, then one attribute per character. False
// for a record too short for them all, which is dropped, as the program does.
bool DecodeCells(const uint8_t* payload, size_t len, std::vector<Cell>& cells) {
    const void* end = std::memchr(payload, 0, len);
    if (end == nullptr) {
        return false;
    }
    const size_t nul = static_cast<size_t>(static_cast<const uint8_t*>(end) - payload);
    const uint8_t* attrs = payload + nul + 1;
    const size_t attrCount = len - nul - 1;
    // A child's output, a frame's lines, a panel's names: mostly one byte a
    // character, never more characters than bytes. The room is reserved, not
    // filled: each cell is written once, as it is decoded (filling a screen's
    // worth of cells with zeros first cost as much as decoding them).
    cells.clear();
    cells.reserve(nul);
    for (size_t k = 0; k < nul;) {
        const size_t count = cells.size();
        if (count == attrCount) {
            return false;
        }
        char32_t code = payload[k];
        if (code < 0x80) {
            ++k;
        } else {
            const TUtf8Step step = DecodeUtf8Step(payload + k, nul - k);
            code = step.code;
            k += static_cast<size_t>(step.length);
        }
        cells.push_back(Cell{code, attrs[count]});
    }
    return true;
}

}  // namespace

int32_t Request::Int(size_t i, int32_t fallback) const {
    if (i < params.size() && (params[i].type == kParamInt || params[i].type == kParamAttr)) {
        return params[i].value;
    }
    return fallback;
}

const std::u32string& Request::Text(size_t i) const {
    if (i < params.size() && (params[i].type == kParamText8 || params[i].type == kParamText32)) {
        return params[i].text;
    }
    return kEmpty;
}

const std::vector<Cell>* Request::Cells(size_t i) const {
    if (i < params.size() && params[i].type == kParamCells) {
        return &params[i].cells;
    }
    return nullptr;
}

void RequestDecoder::Feed(const uint8_t* data, size_t n) {
    if (n > 0) {
        std::memcpy(Space(n), data, n);
        Commit(n);
    }
}

uint8_t* RequestDecoder::Space(size_t n) {
    // What was decoded goes, so that a stream whose reads keep ending inside a
    // frame does not grow the buffer for ever.
    if (m_pos > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    if (m_buf.size() < m_end + n) {
        m_buf.resize(m_end + n);
    }
    return m_buf.data() + m_end;
}

void RequestDecoder::Commit(size_t n) {
    m_end += std::min(n, m_buf.size() - m_end);
}

bool RequestDecoder::Next(Request& out) {
    if (m_broken) {
        return false;
    }
    const size_t avail = m_end - m_pos;
    if (avail < 6) {
        return false;
    }
    const uint8_t* p = m_buf.data() + m_pos;
    if (U16(p) != kMagicCall) {
        m_broken = true;
        return false;
    }
    // First make sure every record is here, then decode. No request has more
    // than a handful of records; a head that announces more is not a frame,
    // and waiting for it would buffer gigabytes.
    const uint16_t count = U16(p + 4);
    if (count > kMaxRecords) {
        m_broken = true;
        return false;
    }
    size_t off = 6;
    for (uint16_t i = 0; i < count; ++i) {
        if (avail < off + 4) {
            return false;
        }
        off += 4 + U16(p + off + 2);
        if (avail < off) {
            return false;
        }
    }
    out.opcode = U16(p + 2);
    // The records go into the parameters the last request left, so that
    // their text and cells keep their storage: a screen is thousands of
    // requests of the same shape.
    size_t used = 0;
    off = 6;
    for (uint16_t i = 0; i < count; ++i) {
        const ParamType type = static_cast<ParamType>(U16(p + off));
        const uint16_t len = U16(p + off + 2);
        const uint8_t* payload = p + off + 4;
        off += 4 + len;
        if (type > kParamCells) {
            continue;  // unknown record: skipped by its length
        }
        if (used == out.params.size()) {
            if (m_spare.empty()) {
                out.params.emplace_back();
            } else {
                out.params.push_back(std::move(m_spare.back()));
                m_spare.pop_back();
            }
        }
        Param& param = out.params[used];
        param.type = type;
        param.value = 0;
        param.text.clear();
        param.cells.clear();
        bool kept = true;
        switch (type) {
        case kParamInt: {
            uint32_t v = 0;
            for (int k = 0; k < len && k < 4; ++k) {
                v |= static_cast<uint32_t>(payload[k]) << (8 * k);
            }
            param.value = static_cast<int32_t>(v);
            break;
        }
        case kParamText8:
            for (int k = 0; k < len && payload[k] != 0; ++k) {
                param.text += static_cast<char32_t>(payload[k]);
            }
            break;
        case kParamText32: AppendUtf8ToUtf32(payload, len, param.text); break;
        case kParamAttr: param.value = len >= 1 ? payload[0] : 0; break;
        case kParamCells: kept = DecodeCells(payload, len, param.cells); break;
        }
        if (kept) {
            ++used;
        }
    }
    // Parameters this request did not use keep their storage for the next
    // request of a longer shape.
    while (out.params.size() > used) {
        m_spare.push_back(std::move(out.params.back()));
        out.params.pop_back();
    }
    m_pos += off;
    return true;
}

std::string EncodeReply(const std::vector<int32_t>& ints, const std::u32string* text) {
    std::string out;
    PutU16(out, kMagicCall);
    PutU16(out, static_cast<uint16_t>(ints.size() + (text ? 1 : 0)));
    for (int32_t v : ints) {
        PutInt(out, v);
    }
    if (text) {
        std::string utf8 = Utf32ToUtf8(*text);
        if (utf8.size() > 0xFFFF) {
            utf8.resize(0xFFFF);
        }
        PutU16(out, kParamText32);
        PutU16(out, static_cast<uint16_t>(utf8.size()));
        out += utf8;
    }
    return out;
}

std::string EncodeEvent(int32_t kind, int32_t code, int32_t shift, int32_t x, int32_t y, int32_t ch) {
    std::string out;
    PutU16(out, kMagicEvent);
    PutU16(out, 6);
    for (int32_t v : {kind, code, shift, x, y, ch}) {
        PutInt(out, v);
    }
    return out;
}

}  // namespace qvhost
