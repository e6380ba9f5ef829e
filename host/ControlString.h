// The strings a terminal may send after ESC P, ESC X, ESC ], ESC ^ or ESC _
// (device control, start of string, operating system command, privacy
// message, application program command): answers to queries, never a key.
// qvhost passes over each one whole, so that nothing of it is typed into a
// line, a dialog or a child; one the terminal never ends stops at the next
// Escape or after a bounded length.
#pragma once

#include <cstddef>

namespace qvhost {

// True for the character after an Escape that opens such a string.
bool IsControlStringLead(char32_t lead);

class ControlStringScan {
public:
    // The most characters one string may take; a longer one ends there.
    static constexpr size_t kLongest = size_t(1) << 20;

    enum class Step {
        kMore,         // the character belongs to the string; more follows
        kEnded,        // the character ends the string and belongs to it
        kEndedBefore,  // the string ended at the Escape read before this
                       // character: both are the start of what follows
    };
    // The next character read after the lead.
    Step Next(char32_t ch);
    // The last character read was an Escape whose meaning waits for the next:
    // when nothing follows it, the string ended before it and it is a key.
    bool EscapePending() const { return m_escape; }

private:
    bool m_escape = false;
    size_t m_length = 0;
};

}  // namespace qvhost
