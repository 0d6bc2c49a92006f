// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal side: runs a do-file line by line over a link to the remote
// station, runs its DOS command lines, and writes the transcript.
#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "standin/remote.h"

namespace kxsim {

// Exit codes of a session (and of kxsim).
enum : int {
  kRanToEnd = 0,
  kStoppedAtWait = 1,
  kLinkLost = 2,
  kDosFailed = 3,
  kNothingToRun = 4,    // no do-file, or a file could not be read, written
                        // or received, or a message not stored
  kTransferFailed = 5,  // over the air: a #BIN# transfer failed
  kUsage = 64,
};

// The connection broke (timeout, closed socket, or the station's fault).
struct LinkLost : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file transfer over a byte stream failed: refused (#NO#), aborted
// (#ABORT#), a wrong CRC, or a header that cannot be taken. Nothing was
// stored under the file's name; the session ends before the lines after it.
struct TransferFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How far Link::More reads.
enum class Until {
  kText,     // until the text came, or nothing came for the time-out
  kSettled,  // until the station has said all it will
};
using TextDone = std::function<bool(const std::string&)>;

// What carries the terminal's lines to a remote station and its answers
// back: in-process, or a byte stream. Connect comes first; every other call
// belongs to the connection it made. A link that breaks throws LinkLost. A
// link may refuse a call that is no station name (IsStationName) with an
// answer that hangs up. Files in an answer are at most kMaxFileBytes.
class Link {
 public:
  virtual ~Link() = default;
  virtual Answer Connect(const std::string& call,
                         const std::string& mycall) = 0;
  virtual Answer Line(const std::string& text) = 0;
  virtual Answer SendFile(const std::string& bytes) = 0;
  virtual Answer SendText(const std::string& bytes) = 0;
  // Called after every do-file line; false when the link drops there.
  virtual bool AfterLine(int lineNo) = 0;

  // A link that carries a byte stream hands an answer over as it comes;
  // the others hand every answer over whole, and these three do nothing
  // more. More reads on until done(what came in this call) holds: with
  // kText it gives up when nothing came for the time-out since the last
  // byte, with kSettled when the station has said all it will.
  virtual Answer More(Until, const TextDone&) { return {}; }
  // A file of "!!S" with its name (which a byte stream announces).
  virtual Answer SendNamedFile(const std::string& name,
                               const std::string& bytes) {
    (void)name;
    return SendFile(bytes);
  }
  // The do-file is done: the rest of what comes, and the connection ends.
  virtual Answer Close() { return {}; }
  // The do-file's wait texts: one that stands on a line of its own at the
  // end of what came ends an answer, like the station's prompt.
  virtual void AnswersEndWith(const std::vector<std::string>& texts) {
    (void)texts;
  }
};

// The remote of a world, in the same process. A call that is no station
// name is refused, and so is an own call holding control characters.
class InProcessLink : public Link {
 public:
  InProcessLink(const hauler::DosFs& fs, std::string world,
                std::string haulerDir)
      : fs_(fs), world_(std::move(world)), haulerDir_(std::move(haulerDir)) {}
  Answer Connect(const std::string& call, const std::string& mycall) override;
  Answer Line(const std::string& text) override;
  Answer SendFile(const std::string& bytes) override;
  Answer SendText(const std::string& bytes) override;
  bool AfterLine(int lineNo) override;

 private:
  Remote& R();
  const hauler::DosFs& fs_;
  std::string world_, haulerDir_;
  std::unique_ptr<Remote> remote_;
};

// The directories of the terminal and the simulated time of its programs.
struct TerminalEnv {
  std::string kxDir, remDir, haulerDir;  // DOS form, ending in "\"
  std::string simTime;     // "YYYY-MM-DD HH:MM:SS", empty: the real clock
  bool realClock = false;  // programs run on the real clock all the same
  // A path as the terminal takes it: KXDIR is its working directory, so a
  // path without a drive or a directory lies there, and one beginning with
  // "\" lies on KXDIR's drive.
  std::string Local(const std::string& path) const;
};

// Runs one DOS command line ("DEL", "COPY", "IF EXIST", or a program with
// its arguments). Returns true when it succeeded; notes go to out.
bool RunDosCommand(const hauler::DosFs& fs, const TerminalEnv& env,
                   const std::string& command, std::ostream& out);

// Runs a program (host path) with arguments as a child process, under
// faketime when simTime is set (never on the real clock instead); returns
// its exit code (127: not started).
int RunProgram(const std::string& host, const std::vector<std::string>& args,
               const std::string& simTime);

// Whether a program of that name is on PATH.
bool OnPath(const std::string& program);

// Runs the do-file lines against the link; returns one of the exit codes.
int RunDoFile(const hauler::DosFs& fs, const TerminalEnv& env, Link& link,
              const std::vector<std::string>& lines, std::ostream& out);

}  // namespace kxsim
