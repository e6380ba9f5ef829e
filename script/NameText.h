// A script works with the real text of names: every name or path a script
// is given shows the characters Windows cannot hold as themselves (not the
// stand-ins the layer lists them as), and every name or path a script gives
// reaches the file of that text. Byte units of names that are no UTF-8 have
// no text of their own and pass both ways as they are.
#pragma once

#include "base/strings/Westring.h"

// A name or path as the script sees it.
Westring ScriptNameText(const Westring& name);
// A path the script gave, as the layer names that file: each character
// Windows cannot hold in a name becomes its stand-in, except the separators,
// a drive's colon and the prefix of a device or long path ("\\?\", "\\.\").
Westring ScriptPathForm(const Westring& path);
