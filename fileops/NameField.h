// The text of a name field that the system filled with a name on disk: left
// as it was, it is that name, blanks at either end included ("trail " is a
// file beside "trail"); changed, it is a typed name and loses the blanks at
// its ends, as typed names always have.
#pragma once

#include "base/strings/Westring.h"

Westring NameFieldText(const Westring& field, const Westring& proposed);
