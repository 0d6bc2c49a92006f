// SPDX-License-Identifier: GPL-2.0-or-later
// Writers of the do-file <CALL>.KXD and of the scheduler file AT.KX.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dofile/dofile_lines.h"
#include "dofile/verdict.h"
#include "profiles/context.h"

namespace hauler {

// The program a check line of AT.KX calls, "HH:55:*!!PROGRAM C" as the
// pass writes it; nullopt for any other line.
std::optional<std::string> CheckLineProgram(std::string_view line);

// Open ctx.doFile on its temporary sibling and write the preamble block.
void WritePreamble(Context& ctx);

// Upload block for ctx.currentUpload (the upload walk's search record).
void WriteUploadBlock(Context& ctx);

// The lines of the upload block of the file name of the upload directory.
std::vector<std::string> UploadBlock(const StationProfile& p,
                                     std::string_view name);

// The upload walk as the pass takes it: every ordinary file of the upload
// directory, in directory order, within the byte limit, gets its upload
// block and is counted. (The turn's walk with the pass's sink,
// dofile/pass_sink.cpp.)
void UploadWalk(Context& ctx);

// The files the upload walk weighs, in directory order (ordinary files
// only).
std::vector<DirEntry> UploadCandidates(const Context& ctx);

// One file of the walk decided: counted and shown in the transfer pane;
// when it fits, its block made and it becomes ctx.currentUpload.
ItemVerdict WeighUpload(Context& ctx, const DirEntry& file);

// The queue-pop line of the record for the running program and the loaded
// station (QueuePopText, dofile/dofile_lines.h). Queue-pop removes the
// first record with that tag.
std::string QueuePopLine(const Context& ctx, std::string_view record);

// The pass's three steps on AT.KX: start the new file with the operator's
// lines and the check lines, add the current station's forwarding hours,
// finish the file and put it in place.
enum class SchedulerMode { kStart, kAddStation, kFinish };

void UpdateSchedulerFile(Context& ctx, SchedulerMode mode);

}  // namespace hauler
