// SPDX-License-Identifier: GPL-2.0-or-later
// Capture at scale: the directory check over listings of 400 and 4,000
// remote directories, and a capture of 1,000,000 entries against a plain
// read-both-files-and-append program, side by side.
#pragma once

namespace hauler::bench {

// Registers the benchmarks with Google Benchmark.
void RegisterCaptureScale();

// Prints the ratios of what ran, and the peak memory of one capture and
// of the plain program, each in a process of its own. False when a
// result differed from what it must be.
bool ReportCaptureScale();

// The child of the memory measurement: "--capture-once capture|floor
// DIR" runs one capture (or the plain program) over the files in DIR and
// returns the exit code; -1 when argv asks for something else.
int CaptureOnce(int argc, char** argv);

}  // namespace hauler::bench
