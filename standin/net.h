// SPDX-License-Identifier: GPL-2.0-or-later
// The link as a real byte stream over TCP on the loopback interface: the
// terminal side (TcpLink) and the remote side of a world (Serve).
#pragma once
#include <ostream>
#include <string>

#include "standin/terminal.h"

namespace kxsim {

// Frames: one type byte, the payload length as 8 hexadecimal digits, the
// payload. Terminal to remote: 'C' call LF mycall, 'L' a line, 'F' a file,
// 'T' a message text, 'N' a do-file line number. Remote to terminal: 'R'
// name LF bytes (a file sent along), then 'A' flag and text ('H' the remote
// hung up, '-' not); to 'N' it answers 'K' or 'X' (the link drops).
class TcpLink : public Link {
 public:
  // address "127.0.0.1:PORT"; throws LinkLost when it cannot connect.
  TcpLink(const std::string& address, int timeoutSeconds);
  ~TcpLink() override;
  Answer Connect(const std::string& call, const std::string& mycall) override;
  Answer Line(const std::string& text) override;
  Answer SendFile(const std::string& bytes) override;
  Answer SendText(const std::string& bytes) override;
  bool AfterLine(int lineNo) override;

 private:
  Answer Ask(char type, const std::string& payload);
  int fd_ = -1;
};

// Serves the remote side of the world on address (port 0: any free port),
// one connection at a time; prints "listening on 127.0.0.1:PORT" on out.
// Ends when no connection comes for idleSeconds (0: never). Returns an exit
// code.
int Serve(const hauler::DosFs& fs, const std::string& world,
          const std::string& haulerDir, const std::string& address,
          int idleSeconds, int timeoutSeconds, std::ostream& out);

}  // namespace kxsim
