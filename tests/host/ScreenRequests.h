// Requests to the screen model as a program sends them, for the model's tests.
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

}  // namespace qvhost_test
