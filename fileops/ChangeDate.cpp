#include "fileops/ChangeDate.h"

#include <cstdio>

#include "app/panels/Panel.h"
#include "app/settings/Colours.h"
#include "app/settings/Config.h"
#include "base/os/FileTimes.h"
#include "base/os/PathDisplay.h"
#include "base/strings/DateText.h"
#include "fileops/CursorEntryPath.h"
#include "fileops/FileCommands.h"
#include "fileops/FileErrors.h"
#include "fileops/PanelFolder.h"
#include "ui/Dialog.h"
#include "ui/MessageBox.h"

namespace {

// The file times of the system begin in 1601; the year field holds four digits.
const int FirstYear = 1601;
const int LastYear = 9999;
const int NoHistory = 14;
const int TwelveHourClock = 12;

// The locale's order of the date fields: 0 month-day-year, 1 day-month-year,
// 2 year-month-day.
int LocaleDateOrder() {
    char buffer[8];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDATE, buffer, sizeof buffer) > 0 && buffer[0] >= '0' &&
        buffer[0] <= '2') {
        return buffer[0] - '0';
    }
    return 0;
}

struct TDateFields {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t pm;
};

bool SameFields(const TDateFields& a, const TDateFields& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.pm == b.pm;
}

// The fields of a file time as local time, whatever its year (a file's own
// time may lie outside the range of the seconds since 1970).
void FillFromFileTime(const FILETIME& utc, TDateFields& fields) {
    FILETIME local;
    SYSTEMTIME st = {};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) {
        st.wYear = static_cast<WORD>(FirstYear);
        st.wMonth = 1;
        st.wDay = 1;
    }
    fields.year = st.wYear;
    fields.month = st.wMonth;
    fields.day = st.wDay;
    fields.hour = st.wHour;
    fields.minute = st.wMinute;
    fields.second = st.wSecond;
    fields.pm = 0;
    To12HourIfConfigured(fields.hour, fields.pm);
}

// The file time of the fields read as local time; false when the system
// has none for them (the first hours of 1601 east of UTC).
bool FileTimeOfFields(const TDateFields& fields, FILETIME& utc) {
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(fields.year);
    st.wMonth = static_cast<WORD>(fields.month);
    st.wDay = static_cast<WORD>(fields.day);
    st.wHour = static_cast<WORD>(Config.TimeMode == TwelveHourClock ? From12Hour(fields.hour, fields.pm) : fields.hour);
    st.wMinute = static_cast<WORD>(fields.minute);
    st.wSecond = static_cast<WORD>(fields.second);
    FILETIME local;
    return IsValidDialogDate(fields.year, fields.month, fields.day, st.wHour, fields.minute, fields.second) &&
           SystemTimeToFileTime(&st, &local) && LocalFileTimeToFileTime(&local, &utc);
}

// A moment as the user reads it: the locale's short date and the time on
// the configured clock, in local time; in UTC, said so, where local time
// has no date for it.
Westring LocalTimeText(const FILETIME& utc) {
    FILETIME local;
    SYSTEMTIME st = {};
    const char* zone = "";
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) {
        zone = " UTC";
        FileTimeToSystemTime(&utc, &st);
    }
    int32_t hour = st.wHour;
    int32_t pm = 0;
    To12HourIfConfigured(hour, pm);
    char clock[32];
    if (Config.TimeMode == TwelveHourClock) {
        snprintf(clock, sizeof clock, " %d:%02d:%02d %s%s", hour, st.wMinute, st.wSecond, pm != 0 ? "PM" : "AM", zone);
    } else {
        snprintf(clock, sizeof clock, " %02d:%02d:%02d%s", hour, st.wMinute, st.wSecond, zone);
    }
    return Westring(FormatDate(st.wDay, st.wMonth, st.wYear).Data()) + Westring(clock);
}

// "Invalid date", with the field that is out of range and the range it
// takes; or, every field in range, the first moment the system's file times
// hold, in the user's own time: east of UTC the first hours of 1601 lie
// before it.
void SayInvalidDate(const TDateFields& fields) {
    TDateFieldRange bad = {"", 0, 0};
    Westring detail;
    if (FindInvalidDateField(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second, bad)) {
        char range[64];
        snprintf(range, sizeof range, "%s: %d to %d", bad.label, bad.low, bad.high);
        detail = Westring(range);
    } else {
        const FILETIME first = {0, 0};
        detail = Westring("Earliest: ") + LocalTimeText(first);
    }
    ShowMessageBox(Westring("Invalid date"), detail, MessageBoxOk);
}

Westring FileCountText(int count) {
    char text[40];
    snprintf(text, sizeof text, "%d file%s", count, count == 1 ? "" : "s");
    return Westring(text);
}

// The time set on the entry `item` of the open folder `walk`, opened
// relative to it with no link followed, and what the file system kept
// (`kept`), read back on the same handle: a file system may keep another
// time than the one given (ext4 holds 1901 to 2446, FAT even seconds) and
// SetFileTime says nothing of it. A file opened for reading may not take a
// new time on every system: it is opened for writing then.
DWORD SetModifyTimeAt(CFolderWalk& walk, const TFolderItem& item, const FILETIME& written, FILETIME& kept) {
    auto set = [&](HANDLE h) -> DWORD {
        if (!SetFileTime(h, nullptr, nullptr, &written)) {
            return GetLastError();
        }
        if (!GetFileTime(h, nullptr, nullptr, &kept)) {
            kept = written;
        }
        return 0;
    };
    DWORD error = ActOnOpenedEntry(walk, item, false, set);
    return error == ERROR_ACCESS_DENIED && !item.IsFolder() ? ActOnOpenedEntry(walk, item, true, set) : error;
}

// Runs the dialog until a valid date is confirmed (true) or it is left. The
// entry's own time (`own`, when there is one) is always taken back as it is.
bool AskDate(const Westring& subject, TDateFields& fields, const TDateFields* own) {
    bool twelveHour = Config.TimeMode == TwelveHourClock;
    uint8_t colour = ColourOf(ColourMessages);
    Dialog dialog(-1, -3, 33, 12, colour);
    dialog.WriteText(1, 0, "Change date of", colour);
    dialog.WriteWide(1, 1, subject, colour);
    char hotKeys[Dialog::MaxElements] = {0};

    struct TField {
        const char* label;
        char hot;
        int32_t* value;
        int width;
    };
    TField day = {"Day", 'd', &fields.day, 2};
    TField month = {"Mon", 'm', &fields.month, 2};
    TField year = {"Year", 'y', &fields.year, 4};
    const TField* orders[3][3] = {{&month, &day, &year}, {&day, &month, &year}, {&year, &month, &day}};
    const TField hour = {"Hour", 'h', &fields.hour, 2};
    const TField minute = {"Min", 'i', &fields.minute, 2};
    const TField second = {"Sec", 's', &fields.second, 2};
    const TField* timeFields[3] = {&hour, &minute, &second};
    const TField* const* rows[2] = {orders[LocaleDateOrder()], timeFields};
    const int columns[3] = {6, 12, 18};
    int first = -1;
    for (int row = 0; row < 2; row++) {
        for (int i = 0; i < 3; i++) {
            const TField* field = rows[row][i];
            dialog.WriteText(columns[i], 3 + 3 * row, field->label, colour);
            int index = dialog.AddIntegerField(columns[i], 4 + 3 * row, 1, field->value, field->width, 0, NoHistory);
            if (index >= 0) {
                hotKeys[index] = field->hot;
                first = first < 0 ? index : first;
            }
        }
    }
    if (twelveHour) {
        // Two columns clear of "Sec" and its field.
        int am = dialog.AddRadioButton(23, 6, 2, &fields.pm, 0, "AM");
        int pm = dialog.AddRadioButton(23, 7, 0, &fields.pm, 1, "PM");
        if (am >= 0 && pm >= 0) {
            hotKeys[am] = 'a';
            hotKeys[pm] = 'p';
        }
    }
    dialog.AddPushButton(2, 9, 1, 13, "OK");
    dialog.AddPushButton(10, 9, 0, 27, "Cancel");
    int now = dialog.AddPushButton(22, 9, 0, 'n', "Now");
    if (now >= 0) {
        hotKeys[now] = 'n';
    }
    dialog.SetHotKeys(hotKeys, dialog.Count());
    dialog.SetFocus(first);
    for (;;) {
        int key = dialog.Run();
        if (key == 'n') {
            FillFromFileTime(TTimestamp::Now().ToFILETIME(), fields);
            dialog.DrawElement(-1);
            continue;
        }
        if (key != 13) {
            return false;
        }
        FILETIME unused;
        if ((own != nullptr && SameFields(fields, *own)) || FileTimeOfFields(fields, unused)) {
            return true;
        }
        SayInvalidDate(fields);
    }
}

}  // namespace

int DaysInMonth(int month, int year) {
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default: return 30;
    }
}

bool FindInvalidDateField(int year, int month, int day, int hour, int minute, int second, TDateFieldRange& bad) {
    const int days = month >= 1 && month <= 12 ? DaysInMonth(month, year) : 31;
    const struct {
        int value;
        TDateFieldRange range;
    } fields[] = {
        {year, {"Year", FirstYear, LastYear}},
        {month, {"Mon", 1, 12}},
        {day, {"Day", 1, days}},
        {hour, {"Hour", 0, 23}},
        {minute, {"Min", 0, 59}},
        {second, {"Sec", 0, 59}},
    };
    for (const auto& field : fields) {
        if (field.value < field.range.low || field.value > field.range.high) {
            bad = field.range;
            return true;
        }
    }
    return false;
}

bool IsValidDialogDate(int year, int month, int day, int hour, int minute, int second) {
    TDateFieldRange bad;
    return !FindInvalidDateField(year, month, day, hour, minute, second, bad);
}

void To12Hour(int32_t& hour, int32_t& pm) {
    pm = hour > 11 ? 1 : 0;
    if (hour > 12) {
        hour -= 12;
    } else if (hour == 0) {
        hour = 12;
    }
}

void To12HourIfConfigured(int32_t& hour, int32_t& pm) {
    if (Config.TimeMode == TwelveHourClock) {
        To12Hour(hour, pm);
    }
}

int32_t From12Hour(int32_t hour, int32_t pm) {
    if (pm != 0 && hour >= 1 && hour <= 11) {
        return hour + 12;
    }
    if (pm == 0 && hour == 12) {
        return 0;
    }
    return hour;
}

bool SetEntryModifyTime(CFolderWalk& walk, const TFolderItem& item, const Westring& path, const FILETIME& time) {
    if (item.IsLink()) {
        return !SayEntryLeftAlone(path, true);
    }
    for (;;) {
        FILETIME kept = time;
        DWORD error = SetModifyTimeAt(walk, item, time, kept);
        if (error == 0) {
            return CompareFileTime(&kept, &time) != 0 &&
                   ShowMessageBox(Westring("The file system kept another time: ") + LocalTimeText(kept), path,
                                  MessageBoxOkCancel) == 27;
        }
        if (error == ERROR_FOLDER_ITEM_CHANGED) {
            return !SayEntryLeftAlone(path, false);
        }
        int code = static_cast<int>(error);
        int stop = 0;
        ReportFileError(code, stop, path.Data(), nullptr, 0);
        if (stop != 0) {
            return code < 0;
        }
    }
}

void ChangeDateDialog(CPanel* panel) {
    if (panel->entryCount == 0 || panel->panelType == PANEL_INFO) {
        return;
    }
    int tagged = panel->viewStyle == VIEW_TREE ? 0 : panel->taggedCount;
    Westring path = tagged == 0 ? CursorEntryPath(panel) : Westring();
    if (tagged == 0 && (path.IsEmpty() || ExtractFileName(path).EqualsExact(Westring("..")))) {
        return;
    }
    // The cursor entry's folder is opened before the dialog shows its time;
    // the new time goes there, and only to that entry. Tagged entries are
    // taken in the panel's folder, opened once the dialog has closed.
    CFolderWalk listed;
    CFolderWalk own;
    CFolderWalk* walk = nullptr;
    TFolderItem shown;
    if (tagged == 0 && PanelListsDiskFolder(panel) && OpenListedPanelFolder(panel, listed) != 0) {
        return;
    }
    const DWORD examineError = tagged == 0 ? ExaminePanelEntry(listed, own, path, shown, walk) : 0;
    const bool examined = tagged == 0 && examineError == 0;
    TDateFields fields;
    FillFromFileTime(examined ? shown.lastWrite : TTimestamp::Now().ToFILETIME(), fields);
    const TDateFields ownTime = fields;
    Westring subject = tagged > 0 ? FileCountText(tagged) : ShortenedPathForDisplay(ExtractFileName(path), 26);
    if (!AskDate(subject, fields, examined ? &ownTime : nullptr)) {
        return;
    }
    // The entry's own time goes back whole, to the fraction of a second
    // (0 too, a time before 1601 that is left as it is); a typed time is
    // never one SetFileTime takes for "no change".
    FILETIME time = shown.lastWrite;
    if (!examined || !SameFields(fields, ownTime)) {
        FileTimeOfFields(fields, time);
        time = SettableFileTime(time);
    }
    if (tagged == 0) {
        TFolderItem now;
        if (!examined) {
            int code = static_cast<int>(examineError);
            int stop = 0;
            ReportFileError(code, stop, path.Data(), nullptr, 0);
        } else if (ExamineAgain(*walk, shown, now) != 0) {
            SayEntryLeftAlone(path, false);
        } else {
            SetEntryModifyTime(*walk, now, path, time);
        }
    } else if (!PanelListsDiskFolder(panel) || OpenListedPanelFolder(panel, listed) == 0) {
        ForEachTaggedEntry(panel, listed, [&](CFolderWalk& folder, const TFolderItem& item, const Westring& at) {
            return !SetEntryModifyTime(folder, item, at, time);
        });
    }
    RereadBothPanels();
}
