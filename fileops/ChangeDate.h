// The date/time command (Files menu): the last-write time of the cursor entry
// or of every tagged entry from a typed local date and time, on a 12- or
// 24-hour clock; and the checks and conversions it needs.
#pragma once

#include <cstdint>

#include "base/os/FolderWalk.h"
#include "base/strings/Timestamp.h"
#include "base/strings/Westring.h"

// Days of a month of the Gregorian calendar.
int DaysInMonth(int month, int year);
// A field of the dialog by its label, and the values it takes.
struct TDateFieldRange {
    const char* label;
    int low;
    int high;
};
// The first field out of range, in the order year, month, day, hour, minute,
// second: true with its label and range in `bad`. The year goes from 1601,
// where the system's file times begin, to 9999, the most its four digits
// hold; the day within the month, the hour at most 23, minutes and seconds
// below 60.
bool FindInvalidDateField(int year, int month, int day, int hour, int minute, int second, TDateFieldRange& bad);
bool IsValidDialogDate(int year, int month, int day, int hour, int minute, int second);

// A 24-hour hour in the 12-hour form: PM from 12 on, 13 to 23 become 1 to 11,
// 0 becomes 12.
void To12Hour(int32_t& hour, int32_t& pm);
// The same, only when the clock setting ("TimeMode") is the 12-hour one.
void To12HourIfConfigured(int32_t& hour, int32_t& pm);
// Back to 24 hours: PM adds 12 to 1 to 11, AM turns 12 into 0.
int32_t From12Hour(int32_t hour, int32_t pm);

// Sets the last-write time of the file or directory `item` of the open
// folder `walk` (shown as `path`) on a handle opened relative to it, no link
// followed, only while it is that entry; retrying through the file error
// prompt. A link is left as it is, and said; so is a time the file system
// kept in place of the one given, with the time it kept. true when the user
// cancelled.
bool SetEntryModifyTime(CFolderWalk& walk, const TFolderItem& item, const Westring& path, const FILETIME& time);
