// What the program must know of the system it is built for, beyond the API
// itself. Only the platform layer may ask which system that is; everything
// else asks these questions instead.
#pragma once

// Drive letters are folders that the platform layer maps (a drive's root is
// not a place of its own): per-drive data files then live in the user's data
// folder rather than at the root of the drive.
#ifdef _WIN32
constexpr bool DrivesAreMappedFolders = false;
#else
constexpr bool DrivesAreMappedFolders = true;
#endif

// Programs of the system read names with "/" between their parts and text
// lines that end in a line feed alone: the list files handed to archivers are
// written that way (see GetProgramArgumentPathW for the paths themselves).
#ifdef _WIN32
constexpr bool ProgramsReadSlashNames = false;
#else
constexpr bool ProgramsReadSlashNames = true;
#endif

// A file the system can run (an executable image, or a script with "#!" its
// owner may execute) is a program whatever its name; elsewhere the name's
// extension says which files are programs.
#ifdef _WIN32
constexpr bool ProgramsKnownByContent = false;
#else
constexpr bool ProgramsKnownByContent = true;
#endif

// Text files the program makes anew end their lines as the system's own
// programs expect: a line feed alone, or CR LF on Windows.
#ifdef _WIN32
constexpr bool NewTextEndsLinesWithLineFeed = false;
#else
constexpr bool NewTextEndsLinesWithLineFeed = true;
#endif

// A program named without a folder is looked for in the current folder
// before the search path, as Windows does; elsewhere on the search path
// alone, as the system's shell does, so that a program planted in a folder
// the user merely stands in never runs by a bare name.
#ifdef _WIN32
constexpr bool ProgramSearchStartsInCurrentFolder = true;
#else
constexpr bool ProgramSearchStartsInCurrentFolder = false;
#endif
