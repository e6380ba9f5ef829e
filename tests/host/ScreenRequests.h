// Requests to the screen model as a program sends them, for the model's tests,
// and as bytes on the wire, for the tests of what reads them.
#pragma once

#include "host/HostFrames.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qvhost_test {

using namespace qvhost;

inline Param Int(int32_t v) {
    Param p;
    p.value = v;
    return p;
}

inline Param Attr(int32_t v) {
    Param p;
    p.type = kParamAttr;
    p.value = v;
    return p;
}

inline Param Text(const std::u32string& text) {
    Param p;
    p.type = kParamText32;
    p.text = text;
    return p;
}

inline Param Cells(const std::u32string& chars) {
    Param p;
    p.type = kParamCells;
    for (char32_t c : chars) {
        p.cells.push_back(Cell{c, 0x1F});
    }
    return p;
}

inline Request Make(uint16_t opcode, std::vector<Param> params) {
    Request r;
    r.opcode = opcode;
    r.params = std::move(params);
    return r;
}

// The frame of Write(x, y, text32, attr 7) as the program sends it.
inline std::string WriteFrame(int x, int y, const std::string& utf8) {
    std::string f;
    auto u16 = [&](uint16_t v) {
        f += static_cast<char>(v & 0xFF);
        f += static_cast<char>(v >> 8);
    };
    auto i32 = [&](int32_t v) {
        u16(kParamInt);
        u16(4);
        for (int i = 0; i < 4; ++i)
            f += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    u16(kMagicCall);
    u16(15);
    u16(4);
    i32(x);
    i32(y);
    u16(kParamText32);
    u16(static_cast<uint16_t>(utf8.size()));
    f += utf8;
    u16(kParamAttr);
    u16(1);
    f += '\x07';
    return f;
}

}  // namespace qvhost_test
