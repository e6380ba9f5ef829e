// Internal to the POSIX layer: the named-pipe registry's door for CreateFileA/W,
// which hands every name beginning with \\.\pipe\ here.
#pragma once

#include "platform/win32.h"

#include <string>
#include <sys/types.h>

namespace w32 {

class FileObject;

// Opens the client end of an in-process named pipe. Fails with
// ERROR_FILE_NOT_FOUND when no server made the pipe, ERROR_PIPE_BUSY when its
// only instance is already connected, and ERROR_ACCESS_DENIED when the access
// asked does not fit the pipe's direction.
HANDLE OpenNamedPipeClient(const std::string& utf8Name, DWORD access, DWORD flags);

// True for names that belong to the pipe registry (\\.\pipe\..., any case).
bool IsNamedPipeName(const std::string& utf8Name);

// A read as ReadFile makes it: it waits for something to read. A pipe's
// reader may be given a terminal that is never waited in (so that closing
// its console can take it away): there the wait is a poll, which the
// object's wake descriptor cuts short. -1 with errno on failure.
ssize_t ReadWaiting(FileObject& file, void* buffer, size_t size);

}  // namespace w32
