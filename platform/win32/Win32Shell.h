// Opening documents and web addresses with the desktop's handler (xdg-open of xdg-utils).
#pragma once

#include "platform/win32/Win32Types.h"

// ShellExecuteA's failure results (success is any value above 32).
constexpr INT_PTR SE_ERR_FNF = 2;  // the file does not exist
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_NOASSOC = 31;  // no handler: unknown verb, or xdg-open not found on PATH

// Opens file (a path, or an address with a scheme such as "https://...") with the verb "open"
// (null means "open" too; any other verb fails with SE_ERR_NOASSOC). xdg-open is started with
// posix_spawnp and the file as its one argument, exactly as given (no shell: quotes, '$' and
// spaces reach it unchanged; a relative path starting with '-' gets "./" in front so it cannot
// be read as an option). directory (null: the current one) is the child's working directory,
// and a relative path is checked against it: a path that does not exist gives SE_ERR_FNF.
// parameters are ignored (xdg-open takes none) and so is the show command (the desktop decides).
// The child inherits none of our descriptors above 2 and is reaped by a detached thread, so the
// call never waits for it. Returns a value above 32 when xdg-open was started, as an HINSTANCE.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);

// The number behind ShellExecuteA's result, for the "> 32" test.
inline INT_PTR ShellExecuteResult(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result); }
