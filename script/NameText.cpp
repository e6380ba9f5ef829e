/*
 * ScriptNameText turns each escaped unit back into its character; ScriptPathForm escapes a path's
 * characters, keeping any device prefix, drive and backslashes as they are.
 */
#include "script/NameText.h"

#include "platform/NameForm.h"

Westring ScriptNameText(const Westring& name) {
    Westring text;
    for (int i = 0; i < name.Length(); i++) {
        const char32_t unit = name[i];
        text.AppendChar(NameForm::IsEscapedCharacter(unit) ? NameForm::CharacterOf(unit) : unit);
    }
    return text;
}

Westring ScriptPathForm(const Westring& path) {
    int start = 0;
    if (path.Length() >= 4 && path[0] == '\\' && path[1] == '\\' && (path[2] == '?' || path[2] == '.') &&
        path[3] == '\\') {
        start = 4;
    }
    // Read only when a unit follows it, so path[start + 1] stays in range: for "C:x" start becomes
    // 2.
    const char32_t drive = start + 1 < path.Length() ? path[start] : 0;
    if (((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) && path[start + 1] == ':') {
        start += 2;
    }
    Westring form = path.Left(start);
    for (int i = start; i < path.Length(); i++) {
        const char32_t c = path[i];
        form.AppendChar(c != '\\' && NameForm::IsEscapable(c) ? NameForm::EscapeOf(c) : c);
    }
    return form;
}
