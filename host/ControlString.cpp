#include "host/ControlString.h"

namespace qvhost {

namespace {

constexpr char32_t kEscape = 0x1B;
constexpr char32_t kBell = 0x07;
// Cancel and substitute abandon a string; C1's string terminator ends it.
constexpr char32_t kCancel = 0x18;
constexpr char32_t kSubstitute = 0x1A;
constexpr char32_t kStringTerminator = 0x9C;

}  // namespace

bool IsControlStringLead(char32_t lead) {
    return lead == 'P' || lead == 'X' || lead == ']' || lead == '^' || lead == '_';
}

ControlStringScan::Step ControlStringScan::Next(char32_t ch) {
    ++m_length;
    if (m_escape) {
        m_escape = false;
        // ESC \ is the string terminator; an Escape before anything else
        // starts what follows the string.
        return ch == '\\' ? Step::kEnded : Step::kEndedBefore;
    }
    if (ch == kEscape) {
        m_escape = true;
        return Step::kMore;
    }
    if (ch == kBell || ch == kCancel || ch == kSubstitute || ch == kStringTerminator || m_length >= kLongest) {
        return Step::kEnded;
    }
    return Step::kMore;
}

}  // namespace qvhost
