#pragma once
// Process-level Win32 functions: the running executable's file name, the process identifier, the
// heap's compaction and the COM bracket.

#include <string>

#include "platform/win32/WinTypes.h"

// Writes the full path of the running executable (hModule must be null: the process's own module) into
// lpFilename, null-terminated. The path is the host's ("/opt/game/brindlewick"). Returns the number of
// characters written without the terminator; when the buffer is too small the path is truncated and
// nSize is returned; 0 on failure.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// The running process's identifier (no two running processes share it).
DWORD GetCurrentProcessId();

// The process's heap (the C library's), for HeapCompact.
HANDLE GetProcessHeap();
// Gives the memory that the heap holds free, in every thread's part of it, back to the system, so that
// what was freed after a load leaves the process's resident size. Flags are ignored. Returns 1 when
// memory was given back, else 0 (not the size of the largest free block).
SIZE_T HeapCompact(HANDLE hHeap, DWORD dwFlags);

// COM needs no set-up here; the bracket is counted so that unbalanced calls show in tests.
HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize();

namespace platform {

// The executable's full path as a std::string (empty when it cannot be found).
std::string ExecutablePath();

// Number of CoInitialize calls not yet matched by CoUninitialize.
int ComInitialisationDepth();

// What runs when a signal ends the process at once, before it could tear down (a stop signal during
// start-up): the last chance to finish a file that is open, with write(2) only. It runs inside a
// signal handler, so it must be async-signal-safe. One at a time; null removes it.
using SuddenEnd = void (*)();
void SetSuddenEnd(SuddenEnd end);
// Called by the signal handler that ends the process at once.
void RunSuddenEnd();

// The back end's notes for the program's log: a line on something the system did that the program goes
// on from (an X protocol error, the window destroyed by another program). The receiver set last takes
// them; without one they go to stderr. Main thread only; null removes the receiver.
using NoteReceiver = void (*)(const std::string& line);
void SetNoteReceiver(NoteReceiver receiver);
// Hands `line` (no line end) to the receiver.
void Note(const std::string& line);

}  // namespace platform
