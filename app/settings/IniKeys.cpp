/*
 * Maps each "[General Options]" key to a value kind, an accessor returning the address of its
 * TCONFIG field, and a default written as ini text. FindIniKey finds a key's row by a linear scan.
 * ReadIniValue turns text into the field according to the row's kind, and FormatIniValue turns the
 * field back into text. The four keyword kinds share one vocabulary mechanism. SetIniDefaults
 * reads every row's default through ReadIniValue, then lets the POSIX-shell overrides replace a
 * few of them, so the overrides must come second.
 */
#include "app/settings/IniKeys.h"

#include "base/strings/Westring.h"
#include "platform/win32.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Expands to a captureless lambda, which converts to the row's void*(*)(TCONFIG&) pointer; the
// row's kind must match the field's real type, since ReadIniValue and FormatIniValue cast the
// pointer by kind alone.
#define FIELD(name) [](TCONFIG& c) -> void* { return &c.name; }

// Rows with a null accessor ("Manual", "Use132") are found by FindIniKey but neither read nor
// written; a null default makes SetIniDefaults skip the row.
const TIniKey IniKeyTable[] = {
    {"AutoIndent", IniSwitch, FIELD(AutoIndent), "off"},
    {"AutoSave", IniSwitch, FIELD(AutoSave), "off"},
    {"Background", IniUtf8, FIELD(Background), "start"},
    {"BriefWordRight", IniSwitch, FIELD(BriefWordRight), "on"},
    {"CaseFilter", IniUtf8, FIELD(CaseFilter), "CDFS NETWARE"},
    {"CaseMod", IniText, FIELD(CaseMod), "ll"},
    {"CaseModRecurse", IniSwitch, FIELD(CaseModRecurse), "off"},
    {"CaseModDirs", IniSwitch, FIELD(CaseModDirs), "on"},
    {"CaseModFiles", IniSwitch, FIELD(CaseModFiles), "on"},
    {"Clock", IniSwitch, FIELD(Clock), "off"},
    {"CmdChar", IniChar, FIELD(CmdChar), "!"},
    {"CMPContents", IniSwitch, FIELD(CMPContents), "off"},
    {"CMPMask", IniUtf8, FIELD(CMPMask), "*"},
    {"CMPSize", IniNumber, FIELD(CMPSize), "0"},
    {"CMPTime", IniNumber, FIELD(CMPTime), "1"},
    {"CMPUnmatched", IniSwitch, FIELD(CMPUnmatched), "on"},
    {"CodePage", IniNumber, FIELD(CodePage), "0"},
    {"Confirmations", IniNumber, FIELD(Confirmations), "0"},
    {"ConnectRemote", IniUtf8, FIELD(ConnectRemote), "ssh %h re-vavare"},
    {"ConsoleScrollback", IniSwitch, FIELD(ConsoleScrollback), "off"},
    {"CtrlRDriveChng", IniSwitch, FIELD(CtrlRDriveChng), "off"},
    {"DisableInvert", IniSwitch, FIELD(DisableInvert), "off"},
    {"Editor", IniUtf8, FIELD(Editor), ""},
    {"Editor2", IniUtf8, FIELD(Editor2), "notepad"},
    {"EscPanelSwitch", IniSwitch, FIELD(EscPanelSwitch), "off"},
    {"ExpandedTrees", IniSwitch, FIELD(ExpandedTrees), "on"},
    {"FFRootSearch", IniSwitch, FIELD(FFRootSearch), "on"},
    {"FFRecurse", IniSwitch, FIELD(FFRecurse), "on"},
    {"FFCase", IniSwitch, FIELD(FFCase), "off"},
    {"FFWholeWord", IniSwitch, FIELD(FFWholeWord), "off"},
    {"FFMultiDrive", IniSwitch, FIELD(FFMultiDrive), "off"},
    {"FFDepth", IniNumber, FIELD(FFDepth), "0"},
    {"FFDriveList", IniText, FIELD(FFDriveList), ""},
    {"FFFollowLinks", IniSwitch, FIELD(FFFollowLinks), "off"},
    {"FullScreen", IniSwitch, FIELD(FullScreen), "on"},
    {"Manual", IniText, nullptr, nullptr},
    {"HalfScreenConsoleLines", IniNumber, FIELD(HalfScreenConsoleLines), "-2"},
    {"Hidden", IniSwitch, FIELD(Hidden), "off"},
    {"IndentWidth", IniNumber, FIELD(IndentWidth), "1"},
    {"KeepExtVisible", IniSwitch, FIELD(KeepExtVisible), "on"},
    {"Left", IniUtf8, FIELD(Left), ""},
    {"Right", IniUtf8, FIELD(Right), ""},
    {"LeftFilter", IniUtf8, FIELD(LeftFilter), "*"},
    {"RightFilter", IniUtf8, FIELD(RightFilter), "*"},
    {"LeftSort", IniSort, FIELD(LeftSort), "name"},
    {"RightSort", IniSort, FIELD(RightSort), "name"},
    {"LeftStyle", IniStyle, FIELD(LeftStyle), "full"},
    {"RightStyle", IniStyle, FIELD(RightStyle), "full"},
    {"LeftShowing", IniSwitch, FIELD(LeftShowing), "on"},
    {"RightShowing", IniSwitch, FIELD(RightShowing), "on"},
    {"LeftType", IniPanelType, FIELD(LeftType), "files"},
    {"RightType", IniPanelType, FIELD(RightType), "files"},
    {"LeftWidth", IniWidth, FIELD(LeftWidth), "half"},
    {"RightWidth", IniWidth, FIELD(RightWidth), "half"},
    {"Lines", IniNumber, FIELD(Lines), "0"},
    {"Columns", IniNumber, FIELD(Columns), "0"},
    {"MaxHist", IniNumber, FIELD(MaxHist), "500"},
    {"MaxFieldHist", IniNumber, FIELD(MaxFieldHist), "20"},
    {"MouSpeed", IniNumber, FIELD(MouSpeed), "8"},
    {"NaturalSort", IniSwitch, FIELD(NaturalSort), "off"},
    {"NumLock", IniSwitch, FIELD(NumLock), "off"},
    {"OverStrike", IniSwitch, FIELD(OverStrike), "off"},
    {"PathAppend", IniUtf8, FIELD(PathAppend), ""},
    {"PathPrompt", IniSwitch, FIELD(PathPrompt), "on"},
    {"PauseAfterRun", IniSwitch, FIELD(PauseAfterRun), "off"},
    {"PMClip", IniSwitch, FIELD(PMClip), "on"},
    {"RelativeLinks", IniSwitch, FIELD(RelativeLinks), "off"},
    {"RetainCount", IniSwitch, FIELD(RetainCount), "off"},
    {"Saver", IniNumber, FIELD(Saver), "0"},
    {"ScriptPath", IniUtf8, FIELD(ScriptPath), ""},
    {"ScrollDelay", IniNumber, FIELD(ScrollDelay), "10"},
    {"Shadows", IniSwitch, FIELD(Shadows), "on"},
    {"SizeCountPause", IniSwitch, FIELD(SizeCountPause), "off"},
    {"StartupSide", IniChar, FIELD(StartupSide), "L"},
    {"StickyAlt", IniSwitch, FIELD(StickyAlt), "on"},
    {"SyncCopyMissing", IniSwitch, FIELD(SyncCopyMissing), "on"},
    {"SyncDeleteExtra", IniSwitch, FIELD(SyncDeleteExtra), "off"},
    {"SyncDirFilter", IniUtf8, FIELD(SyncDirFilter), "*"},
    {"SyncFilter", IniUtf8, FIELD(SyncFilter), "*"},
    {"SyncUpdateLarger", IniSwitch, FIELD(SyncUpdateLarger), "off"},
    {"SyncRevertNewer", IniSwitch, FIELD(SyncRevertNewer), "off"},
    {"SyncUpdateOlder", IniSwitch, FIELD(SyncUpdateOlder), "on"},
    {"SyncUpdateSmaller", IniSwitch, FIELD(SyncUpdateSmaller), "off"},
    {"TabWidth", IniNumber, FIELD(TabWidth), "8"},
    {"TagDirs", IniSwitch, FIELD(TagDirs), "off"},
    {"TextCodePage", IniNumber, FIELD(TextCodePage), "0"},
    {"TimeMode", IniTimeMode, FIELD(TimeMode), "12"},
    {"ThousandSep", IniSwitch, FIELD(ThousandSep), "off"},
    {"TranslateCP", IniText, FIELD(TranslateCP), ""},
    {"TreeDir", IniUtf8, FIELD(TreeDir), ""},
    {"Use132", IniText, nullptr, nullptr},
    {"Viewer", IniUtf8, FIELD(Viewer), ""},
    {"Viewer2", IniUtf8, FIELD(Viewer2), "list"},
    {"ViewerWrap", IniSwitch, FIELD(ViewerWrap), "on"},
    {"WaitDOS", IniSwitch, FIELD(WaitDOS), "off"},
    {"Colours", IniColours, FIELD(Colours), nullptr},  // ResetColours gives the defaults
};

// Derived from the array size, so adding a row needs no other change.
const int IniKeyCount = sizeof(IniKeyTable) / sizeof(IniKeyTable[0]);

namespace {

// The keyword vocabularies; reading matches the first `readable` words,
// writing takes the word at the value's index.
struct TKeywords {
    const char* const* words;
    int count;
    // Reading matches only the first `readable` words. For sorts, 10 words with 9 readable means
    // the second "unsorted" (index 9) can be written but reads back as index 4.
    int readable;
    int unknown;  // what an unknown word reads as
};

const char* const SortWords[] = {"name",  "extension",  "time",  "size",  "unsorted",
                                 "rname", "rextension", "rtime", "rsize", "unsorted"};
const char* const StyleWords[] = {"brief", "full", "wide", "briefwide", "unix", "tree"};
const char* const PanelTypeWords[] = {"files", "info"};
const char* const WidthWords[] = {"half", "forcedhalf", "full"};

// Indexes 0 to 4 are the plain orders and 5 to 8 their reversed forms; an unknown sort word reads
// as 0, "name".
const TKeywords SortKeywords = {SortWords, 10, 9, 0};
// A tree view is written "tree" but read back as "full": the tree is built
// anew from the directory, not restored.
const TKeywords StyleKeywords = {StyleWords, 6, 5, 1};
const TKeywords PanelTypeKeywords = {PanelTypeWords, 2, 2, 0};
const TKeywords WidthKeywords = {WidthWords, 3, 3, 0};

// Linear scan of the readable prefix; the first match gives the index. Any other text, empty text
// included, gives `unknown`: for example "bogus" as a style reads as 1, "full".
int ParseKeyword(const TKeywords& table, const char* text) {
    for (int i = 0; i < table.readable; i++) {
        if (Estring(text) == table.words[i]) {
            return i;
        }
    }
    return table.unknown;
}

// A value below 0 or at or above `count` is written as the unknown word, so style 7 writes "full".
// Style 5 writes "tree", which then reads back as 1.
const char* KeywordOf(const TKeywords& table, int value) {
    return value >= 0 && value < table.count ? table.words[value] : table.words[table.unknown];
}

// Null for every non-keyword kind; callers dereference the result only in their keyword cases.
const TKeywords* KeywordsOf(EIniValueKind kind) {
    switch (kind) {
    case IniSort: return &SortKeywords;
    case IniStyle: return &StyleKeywords;
    case IniPanelType: return &PanelTypeKeywords;
    case IniWidth: return &WidthKeywords;
    default: return nullptr;
    }
}

// Fills slots in order from space-separated numbers and stops at the end of the text, so slots
// past the last number keep their earlier values: "7 15" sets slots 0 and 1 only. Each atoi result
// is truncated to a byte, so "300" stores 44.
void ReadColours(const char* value, uint8_t* slots) {
    const char* p = value;
    for (int slot = 0; slot < ColourSlotCount && *p; slot++) {
        slots[slot] = static_cast<uint8_t>(std::atoi(p));
        while (*p && *p != ' ') {
            p++;
        }
        while (*p == ' ') {
            p++;
        }
    }
}

}  // namespace

// Expose the keyword vocabularies to callers outside this file, with the same fallback for unknown
// words.
int ParseSortKeyword(const char* text) {
    return ParseKeyword(SortKeywords, text);
}
int ParseStyleKeyword(const char* text) {
    return ParseKeyword(StyleKeywords, text);
}
int ParsePanelTypeKeyword(const char* text) {
    return ParseKeyword(PanelTypeKeywords, text);
}
int ParseWidthKeyword(const char* text) {
    return ParseKeyword(WidthKeywords, text);
}

// The first row whose name matches wins; null for an unknown key.
const TIniKey* FindIniKey(const char* name) {
    for (int i = 0; i < IniKeyCount; i++) {
        if (Estring(name) == IniKeyTable[i].name) {
            return &IniKeyTable[i];
        }
    }
    return nullptr;
}

// A row without an accessor is accepted and ignored, so the text is dropped.
void ReadIniValue(const TIniKey& key, const char* value, TCONFIG& config) {
    if (!key.field) {
        return;
    }
    void* field = key.field(config);
    switch (key.kind) {
    case IniText: *static_cast<Estring*>(field) = value; break;
    case IniUtf8: static_cast<Westring*>(field)->AssignUtf8(value); break;
    // Text that does not start with a number reads as 0.
    case IniNumber: *static_cast<int32_t*>(field) = std::atoi(value); break;
    // Only "on" sets the switch; "yes" or "1" read as off.
    case IniSwitch: *static_cast<uint8_t*>(field) = Estring(value) == "on" ? 1 : 0; break;
    // Empty text stores the terminating zero, which FormatIniValue writes back as empty text.
    case IniChar: *static_cast<char*>(field) = value[0]; break;
    // Only the exact text "24" selects 24-hour mode; any other value, "24h" included, gives 12.
    case IniTimeMode: *static_cast<int32_t*>(field) = std::strcmp(value, "24") == 0 ? 24 : 12; break;
    case IniSort:
    case IniStyle:
    case IniPanelType:
    case IniWidth: *static_cast<int32_t*>(field) = ParseKeyword(*KeywordsOf(key.kind), value); break;
    case IniColours: ReadColours(value, static_cast<uint8_t*>(field)); break;
    }
}

// Returns empty text for an ignored row. The record is taken non-const because the accessor needs
// a mutable reference.
Estring FormatIniValue(const TIniKey& key, TCONFIG& config) {
    Estring text;
    if (!key.field) {
        return text;
    }
    void* field = key.field(config);
    switch (key.kind) {
    case IniText: text = *static_cast<Estring*>(field); break;
    case IniUtf8: text = Estring(*static_cast<Westring*>(field)); break;
    case IniNumber:
    // Time mode is written as its number, 12 or 24, which the IniTimeMode reading maps back to the
    // same value.
    case IniTimeMode: text.Format("%d", *static_cast<int32_t*>(field)); break;
    case IniSwitch: text = *static_cast<uint8_t*>(field) ? "on" : "off"; break;
    case IniChar:
        if (char c = *static_cast<char*>(field)) {
            text += c;
        }
        break;
    case IniSort:
    case IniStyle:
    case IniPanelType:
    case IniWidth: text = KeywordOf(*KeywordsOf(key.kind), *static_cast<int32_t*>(field)); break;
    case IniColours: {
        const uint8_t* slots = static_cast<uint8_t*>(field);
        for (int slot = 0; slot < ColourSlotCount; slot++) {
            Estring number;
            // Every number is followed by a space, giving "7 15 ", with a trailing blank that
            // ReadColours' space skipping absorbs on reading.
            number.Format("%d ", slots[slot]);
            text += number;
        }
        break;
    }
    }
    return text;
}

namespace {

// Where the command interpreter is a POSIX shell, the programs the defaults
// name are those such a system has, and a background run is the shell's own.
const struct {
    const char* name;
    const char* value;
} PosixShellDefaults[] = {
    {"Viewer2", "less"},
    {"Editor2", "vi"},
    {"Background", "#nohup ! </dev/null >/dev/null 2>&1 &"},
};

}  // namespace

// Anything other than cmd.exe or command.com, compared without regard to case, counts as a POSIX
// shell: "C:\bin\sh.exe" gives true. An unset COMSPEC gives false.
bool InterpreterIsPosixShell() {
    WCHAR value[1024];
    DWORD n = GetEnvironmentVariableW(W32TEXT("COMSPEC"), value, 1024);
    // Zero means the variable is unset or unreadable; a result of 1024 or more is the size a
    // larger buffer would need, so the value was not copied.
    if (n == 0 || n >= 1024) {
        return false;
    }
    Westring path(value);
    // Keeps only the part after the last backslash, so the folder does not matter:
    // "C:\Windows\System32\CMD.EXE" compares as "CMD.EXE".
    Westring name = path.Mid(path.FindLast('\\') + 1, path.Length());
    return !name.EqualsNoCase(Westring("cmd.exe")) && !name.EqualsNoCase(Westring("command.com"));
}

// Rows with a null default, such as "Colours", are left as they are here.
void SetIniDefaults(TCONFIG& config) {
    for (int i = 0; i < IniKeyCount; i++) {
        if (IniKeyTable[i].defaultValue) {
            ReadIniValue(IniKeyTable[i], IniKeyTable[i].defaultValue, config);
        }
    }
    // The overrides run after the table defaults so they replace them; they set only the three
    // keys named in PosixShellDefaults.
    if (InterpreterIsPosixShell()) {
        for (const auto& item : PosixShellDefaults) {
            // An override whose key is not in the table is skipped without notice.
            if (const TIniKey* key = FindIniKey(item.name)) {
                ReadIniValue(*key, item.value, config);
            }
        }
    }
}
