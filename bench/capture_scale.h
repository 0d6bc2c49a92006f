// SPDX-License-Identifier: GPL-2.0-or-later
// Capture at scale: the directory check over listings of 400 and 4,000
// remote directories, and a capture of 1,000,000 entries against the same
// set difference written plainly and against reading the bytes once.
#pragma once

namespace hauler::bench {

// Registers the benchmarks with Google Benchmark.
void RegisterCaptureScale();

// Prints the ratios of what ran, and the peak memory of one capture and
// of the plain program, each in a process of its own. False when a
// result differed from what it must be.
bool ReportCaptureScale();

// The child of the memory measurement: "--capture-once
// capture|plain|floor DIR" runs one capture (or the plain program, or the
// byte floor) over the files in DIR, prints its peak memory and returns
// the exit code; -1 when argv asks for something else.
int CaptureOnce(int argc, char** argv);

}  // namespace hauler::bench
