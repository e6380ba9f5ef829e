// Arbitrary bytes as a terminal might send them after the lead of a control
// string, read as qvhost reads one: character after character until it ends.
// It ends only at its terminator, at an Escape that starts something else,
// or at its longest length; what it hands back is at most that Escape and
// the character after it.
#include "host/ControlString.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvhost::ControlStringScan scan;
    bool escapeBefore = false;
    for (size_t i = 0; i < size; ++i) {
        const char32_t ch = data[i];
        const qvhost::ControlStringScan::Step step = scan.Next(ch);
        if (step == qvhost::ControlStringScan::Step::kEndedBefore) {
            if (!escapeBefore || ch == '\\') {
                __builtin_trap();
            }
            return 0;
        }
        if (step == qvhost::ControlStringScan::Step::kEnded) {
            const bool terminator = escapeBefore ? ch == '\\' : (ch == 0x07 || ch == 0x18 || ch == 0x1A || ch == 0x9C);
            if (!terminator && i + 1 < qvhost::ControlStringScan::kLongest) {
                __builtin_trap();
            }
            return 0;
        }
        escapeBefore = !escapeBefore && ch == 0x1B;
        if (scan.EscapePending() != escapeBefore) {
            __builtin_trap();
        }
    }
    return 0;
}
