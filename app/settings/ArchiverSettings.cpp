#include "app/settings/ArchiverSettings.h"

#include "app/settings/IniKeys.h"

TArchiverSettings ArchiverSettings[ArchiverCount];

namespace {

// One row of defaults; null stands for no value.
struct TArchiverDefaults {
    const char* Extract;
    const char* ExtractListfileSwitch;
    const char* ExtractDirSpec;
    const char* Compress;
    const char* CompressUpdate;
    const char* CompressListfileSwitch;
    const char* CompressDirSpec;
    const char* Delete;
    const char* name;
    const char* extension;
    int singleFile;
};

// Each program that can ask a question is told never to (overwrite, answer
// yes): it runs on the output screen, where no one answers it. Its input is
// the null device besides.
const TArchiverDefaults ArchiverCommandTable[ArchiverCount] = {
    {"unzip -o --z", nullptr, "!\\*", "zip -r", nullptr, "-@ < ", "!", "zip -d", "ZIP", "zip", 0},
    {"rar x -std -o+ -y", "@", "!", "rar a -std -r0 -y", nullptr, "@", "!", "rar d -std -r -y", "RAR", "rar", 0},
    {"lh16 x /s", nullptr, "!\\*", "lh16 a /s /e", nullptr, nullptr, "!\\*", "lh16 d /s", "LHARC", "lzh", 0},
    {"arj x -y", "!", "!\\*", "arj a -r -y", nullptr, "!", "!\\*", "arj d -y", "ARJ", "arj", 0},
    {"ace32 x -y", "@", "!", "ace32 a -r -y", nullptr, "@", "!", "ace32 d -y", "ACE", "ace", 0},
    {"ha x", nullptr, "!\\*", "ha ar", nullptr, nullptr, "!\\*", "ha d", "HA", "ha", 0},
    {"gzip -dc %a > %f", nullptr, nullptr, "gzip -c %f > %a", nullptr, nullptr, nullptr, nullptr, "GZIP", "gz", 1},
    {"tar -xf", "--files-from=", "!", "tar -rf", nullptr, "--files-from=", "!", "tar --delete -f", "TAR", "tar", 0},
    {"7z x -y", "@", "!", "7z a -y", nullptr, "@", "!", "7z d -y", "7ZIP", "7z", 0},
    {"bzip2 -dc %a > %f", nullptr, nullptr, "bzip2 -c %f > %a", nullptr, nullptr, nullptr, nullptr, "BZIP2", "bz2", 1},
    {"xz -dc %a > %f", nullptr, nullptr, "xz -c %f > %a", nullptr, nullptr, nullptr, nullptr, "XZ", "xz", 1},
    {"tar -xzf", "--files-from=", "!", "tar -czf", "zevoz -u %a %f", "--files-from=", "!", "zevoz -d %a %f", "TAR/GZIP",
     "tar.gz", 0},
    {"tar -xjf", "--files-from=", "!", "tar --bzip2 -cf", "zevoz -ub %a %f", "--files-from=", "!", "zevoz -db %a %f",
     "TAR/BZIP2", "tar.bz2", 0},
    {"tar --xz -xf", "--files-from=", "!", "tar --xz -cf", "zevoz -ux %a %f", "--files-from=", "!", "zevoz -dx %a %f",
     "TAR/XZ", "tar.xz", 0},
};

// Where the command interpreter is a POSIX shell, the programs are those
// such a system ships. Its LHA program (lhasa's "lha") only extracts, "f"
// overwriting without a question; it cannot pack, update or delete, so those
// commands stay empty and are refused in words when asked for.
const struct {
    int index;
    TArchiverDefaults row;
} PosixShellArchivers[] = {
    {2, {"lha xf", nullptr, "!\\*", nullptr, nullptr, nullptr, "!\\*", nullptr, "LHARC", "lzh", 0}},
};

}  // namespace

void SetDefaultArchiverCommands() {
    const bool posix = InterpreterIsPosixShell();
    for (int i = 0; i < ArchiverCount; i++) {
        const TArchiverDefaults* chosen = &ArchiverCommandTable[i];
        for (const auto& own : PosixShellArchivers) {
            if (posix && own.index == i)
                chosen = &own.row;
        }
        const TArchiverDefaults& row = *chosen;
        TArchiverSettings& settings = ArchiverSettings[i];
        settings.Extract = row.Extract;
        settings.ExtractListfileSwitch = row.ExtractListfileSwitch;
        settings.ExtractDirSpec = row.ExtractDirSpec;
        settings.Compress = row.Compress;
        settings.CompressUpdate = row.CompressUpdate;
        settings.CompressListfileSwitch = row.CompressListfileSwitch;
        settings.CompressDirSpec = row.CompressDirSpec;
        settings.Delete = row.Delete;
        settings.slashFlag = (i == 7 || i == 11) ? 1 : 0;
    }
}

Estring GetArchiverName(int index) {
    if (index < 0 || index >= ArchiverCount) {
        return Estring();
    }
    return Estring(ArchiverCommandTable[index].name);
}
