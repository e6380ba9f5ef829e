// What a script sees of a name, and what a name it gives becomes.
#include "script/NameText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(const Westring& text) {
    Estring bytes;
    text.ToUtf8(bytes);
    return bytes.Data();
}

TEST(NameTextTest, ScriptsSeeAndGiveTheRealTextOfNames) {
    const struct {
        std::u32string listed;  // as the layer lists it
        std::u32string text;    // as the script sees and gives it
    } cases[] = {
        {U"star\uF02A.txt", U"star*.txt"},
        {U"q\uF022x\uF022", U"q\"x\""},
        {U"C:\\w\\a\uF03Ab\uF03F\uF03C\uF03E\uF07C", U"C:\\w\\a:b?<>|"},
        {U"back\uF05Cslash", U"back\\slash"},
        {U"\\\\?\\C:\\x\uF02A", U"\\\\?\\C:\\x*"},
        {U"rel\\d\uF03A", U"rel\\d:"},
        {U"plain \u00e4.txt", U"plain \u00e4.txt"},
        {std::u32string(U"byte") + char32_t(0xDCFF), std::u32string(U"byte") + char32_t(0xDCFF)},
    };
    for (const auto& c : cases) {
        const Westring listed(c.listed.c_str());
        const Westring text(c.text.c_str());
        EXPECT_EQ(Utf8(text), Utf8(ScriptNameText(listed))) << Utf8(text);
        // A backslash the script writes is a separator: only a name listed
        // with none goes back to the same form.
        if (text.Find('\\') < 0 || c.listed.find(U'\uF05C') == std::u32string::npos) {
            EXPECT_TRUE(ScriptPathForm(text).EqualsExact(listed)) << Utf8(text);
        }
    }
}

}  // namespace
