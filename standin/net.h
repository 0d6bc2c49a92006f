// SPDX-License-Identifier: GPL-2.0-or-later
// The link as a real byte stream over TCP on the loopback interface: the
// terminal side (TcpLink) and the remote side of a world (Server).
#pragma once
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "standin/frame.h"
#include "standin/terminal.h"

namespace kxsim {

// Frames (standin/frame.h): terminal to remote 'C' call LF mycall, 'L' a
// line (no CR or LF in it), 'F' a file, 'T' a message text, 'N' a do-file
// line number. Remote to terminal: an answer (ReadAnswer); to 'N' it
// answers 'K' or 'X' (the link drops); 'E' text refuses the connection.

// The deadlines of a connection, on either side: every frame must be
// complete within frameMs of the moment its reader began to wait for it
// (and every frame sent must be taken as soon), and a connection ends
// after sessionMs whatever comes.
struct LinkTimes {
  int frameMs = 10 * 1000;
  int sessionMs = 600 * 1000;
};

// "127.0.0.1:PORT" or "localhost:PORT" (PORT 0 to 65535).
bool IsLoopbackAddress(const std::string& address);

class TcpLink : public Link {
 public:
  // address: a loopback address; throws LinkLost when it cannot connect.
  TcpLink(const std::string& address, LinkTimes times);
  ~TcpLink() override;
  TcpLink(const TcpLink&) = delete;
  TcpLink& operator=(const TcpLink&) = delete;
  Answer Connect(const std::string& call, const std::string& mycall) override;
  Answer Line(const std::string& text) override;
  Answer SendFile(const std::string& bytes) override;
  Answer SendText(const std::string& bytes) override;
  bool AfterLine(int lineNo) override;

 private:
  Answer Ask(char type, const std::string& payload);
  void Send(char type, const std::string& payload);
  SteadyClock::time_point FrameDeadline() const;
  int fd_ = -1;
  LinkTimes times_;
  SteadyClock::time_point sessionEnd_;
};

struct ServeOptions {
  int idleMs = 0;  // ends after this long without a connection (0: never)
  LinkTimes times;
  int maxConnections = 4;  // served at once; one more is refused with 'E'
};

// The remote side of a world: each connection on its own thread, so that a
// slow one holds nobody else off; the world itself is touched by one
// connection at a time.
class Server {
 public:
  Server(const hauler::DosFs& fs, std::string world, std::string haulerDir,
         ServeOptions options, std::ostream& log);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  // Binds and listens on a loopback address (port 0: any free port).
  // Returns the port, or -1 when it cannot (why goes to the log).
  int Listen(const std::string& address);
  // Serves until idle, or until Stop(). Returns an exit code.
  int Run();
  // Ends Run() from another thread, cutting every connection.
  void Stop();

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void Serve(Connection& c);
  void Log(const std::string& text);
  void Wake();

  const hauler::DosFs& fs_;
  std::string world_, haulerDir_;
  ServeOptions options_;
  std::ostream& log_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::mutex worldMutex_, logMutex_;
  std::list<std::unique_ptr<Connection>> connections_;
};

// Serves on address and prints "listening on 127.0.0.1:PORT" first.
int Serve(const hauler::DosFs& fs, const std::string& world,
          const std::string& haulerDir, const std::string& address,
          const ServeOptions& options, std::ostream& out);

}  // namespace kxsim
