// Another program run beside this one and fed through its standard input:
// the capture's ffmpeg. What it writes to standard error is kept, so its own
// last word can be reported when it fails.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct ChildProcess
{
    long Id = -1;             // process id; -1 when none runs
    int Input = -1;           // writing end of its standard input; -1 when closed or not fed
    FILE* ErrorLog = nullptr; // its standard error, in a temporary file
};

bool StartChild(const std::vector<std::string>& args, bool feed, ChildProcess& child);
// Starts args[0], found on PATH, with args as its argv; no shell, so no
// argument is ever interpreted. With feed, its standard input is a pipe
// from us. From the first call on, a child that stops reading makes writes
// fail rather than end this process. False when it cannot be started.

bool WriteToChild(ChildProcess& child, const void* data, size_t size);
// Writes all of data to its standard input; false once it no longer reads
// (it ended, or failed).

bool FinishChild(ChildProcess& child, std::string& why);
// Closes its input, waits for it and frees what it held. True when it
// exited with status 0; otherwise why holds the last line it wrote to
// standard error, or how it ended when it wrote nothing.

std::string LastTextLine(FILE* f);
// The last line of text in f that is not blank (for FinishChild's why).
