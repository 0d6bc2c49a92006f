// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "standin/text.h"
#include "util/text.h"

namespace kxsim {

namespace {

using std::chrono::milliseconds;

// Carries frames over TCP on the loopback interface, from both ends. TcpLink is the terminal's
// end: it sends one frame, waits for the answer and throws LinkLost on failure. Server is the
// remote's end: Listen must succeed before Run, which accepts connections and gives each one it
// takes a thread in Serve, where an InProcessLink produces the answers. The threads share the
// world and the log, each under its own mutex, and use a pipe to wake Run when they finish. Reads
// and writes on both sides wait in WaitFor, bounded by a frame deadline that is cut short at the
// session's end.
bool ParseAddress(const std::string& address, sockaddr_in& sa) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = address.substr(0, colon);
  if (host != "127.0.0.1" && host != "localhost") return false;  // loopback
  std::optional<std::int32_t> port =
      hauler::ReadNumber(address.substr(colon + 1), hauler::kDigits);
  // Port 0 is let through: in Listen it makes the system choose a free port.
  if (!port || *port > 65535) return false;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  // The address is the constant for either spelling, so "localhost" is not looked up.
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<unsigned short>(*port));
  return true;
}

SteadyClock::time_point After(int ms) {
  return SteadyClock::now() + milliseconds(ms);
}

// Waits until fd is ready for events (or has hung up) or the deadline
// passes; false at the deadline.
bool WaitFor(int fd, short events, SteadyClock::time_point deadline) {
  for (;;) {
    auto left =
        std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now());
    if (left.count() < 0) return false;
    pollfd p{fd, events, 0};
    // The cast above cuts off fractions, so 0.4 ms left counts as 0. The added millisecond makes
    // poll sleep then instead of spinning until the deadline. After a signal the loop comes round
    // and works out the rest anew.
    int r = poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return true;  // the next call says why
    if (r == 0 && SteadyClock::now() >= deadline) return false;
  }
}

// Keeps the contract of ReadSome: a count above 0, 0 when the stream has ended, -1 at the
// deadline. The read does not block, so if poll reported data that is not there, the loop goes
// back to waiting under the deadline.
long SocketRead(int fd, char* p, std::size_t n,
                SteadyClock::time_point deadline) {
  for (;;) {
    if (!WaitFor(fd, POLLIN, deadline)) return -1;
    ssize_t r = recv(fd, p, n, MSG_DONTWAIT);
    if (r >= 0) return static_cast<long>(r);
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
      return 0;  // reset: the stream has ended
  }
}

// False means the deadline passed or the connection failed; part of data may have gone out by
// then, so the stream cannot be used for another frame.
bool SocketWrite(int fd, const std::string& data,
                 SteadyClock::time_point deadline) {
  const char* p = data.data();
  std::size_t n = data.size();
  while (n > 0) {
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and by
    // default end the process.
    ssize_t w = send(fd, p, n, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// No Nagle delay: every frame waits for its answer.
void NoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

bool IsLoopbackAddress(const std::string& address) {
  sockaddr_in sa;
  return ParseAddress(address, sa);
}

// ---- The terminal side
// -------------------------------------------------------

TcpLink::TcpLink(const std::string& address, LinkTimes times)
    : times_(times), sessionEnd_(After(times.sessionMs)) {
  sockaddr_in sa;
  if (!ParseAddress(address, sa))
    throw LinkLost("not a loopback address: " + address);
  // Non-blocking, so that connect returns at once with EINPROGRESS and the wait for it can be
  // bounded by the frame deadline.
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw LinkLost("no socket for " + address);
  NoDelay(fd_);
  int rc = connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  int err = rc == 0 ? 0 : errno;
  if (err == EINPROGRESS) {
    socklen_t len = sizeof err;
    // Being writable only means that the attempt is over. SO_ERROR tells how it ended and
    // overwrites err, with 0 for success; if the wait or the query fails, ETIMEDOUT is reported.
    err = WaitFor(fd_, POLLOUT, FrameDeadline()) &&
                  getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) == 0
              ? err
              : ETIMEDOUT;
  }
  if (err != 0) {
    // The destructor does not run for an object whose constructor throws, so the socket has to be
    // closed here.
    close(fd_);
    fd_ = -1;
    throw LinkLost("cannot connect to " + address + ": " + std::strerror(err));
  }
}

TcpLink::~TcpLink() {
  if (fd_ >= 0) close(fd_);
}

// The session's end was fixed at construction and does not move. With 10 s a frame and 600 s a
// session, a frame begun after 595 s has 5 s left.
SteadyClock::time_point TcpLink::FrameDeadline() const {
  return std::min(After(times_.frameMs), sessionEnd_);
}

void TcpLink::Send(char type, const std::string& payload) {
  // The other end would refuse such a frame by its header anyway; stopping here gives a clearer
  // reason and sends nothing.
  if (payload.size() > kMaxPayload)
    throw LinkLost("a frame of " + std::to_string(payload.size()) +
                   " bytes is more than the link takes");
  if (!SocketWrite(fd_, EncodeFrame(type, payload), FrameDeadline()))
    throw LinkLost(SteadyClock::now() >= sessionEnd_
                       ? "the session's time is up"
                       : "the server took no frame in time");
}

namespace {

// Both limits show up as kTimeout; the clock tells whether the session or the single frame ran
// out.
std::string WhyLost(FrameError e, const std::string& why,
                    SteadyClock::time_point sessionEnd) {
  if (e == FrameError::kTimeout && SteadyClock::now() >= sessionEnd)
    return "the session's time is up";
  if (e == FrameError::kTimeout) return "no answer in time";
  return Describe(e) + (why.empty() ? "" : ": " + why);
}

}  // namespace

Answer TcpLink::Ask(char type, const std::string& payload) {
  Send(type, payload);
  Answer a;
  std::string why;
  ReadSome read = [this](char* p, std::size_t n, SteadyClock::time_point d) {
    return SocketRead(fd_, p, n, d);
  };
  // The deadline is passed as a function, so that each frame of the answer gets its own time,
  // within the session's.
  FrameError e = ReadAnswer(
      read, [this] { return FrameDeadline(); }, a, why);
  if (e != FrameError::kNone) throw LinkLost(WhyLost(e, why, sessionEnd_));
  return a;
}

Answer TcpLink::Connect(const std::string& call, const std::string& mycall) {
  // The server splits this at the first LF, so call must not hold one.
  return Ask('C', call + "\n" + mycall);
}
Answer TcpLink::Line(const std::string& text) { return Ask('L', text); }
Answer TcpLink::SendFile(const std::string& bytes) { return Ask('F', bytes); }
Answer TcpLink::SendText(const std::string& bytes) { return Ask('T', bytes); }

// The reply is a single frame, not an answer: 'K' to go on, 'X' when the link has dropped. An 'E'
// carries the server's reason in its payload, which goes into the exception.
bool TcpLink::AfterLine(int lineNo) {
  Send('N', std::to_string(lineNo));
  Frame f;
  FrameError e = ReadFrame(
      [this](char* p, std::size_t n, SteadyClock::time_point d) {
        return SocketRead(fd_, p, n, d);
      },
      FrameDeadline(), f);
  if (e == FrameError::kNone && f.type == 'E') {
    e = FrameError::kRefused;
  } else if (e == FrameError::kNone && f.type != 'K' && f.type != 'X') {
    e = FrameError::kBadFrame;
  }
  if (e != FrameError::kNone)
    throw LinkLost(WhyLost(e, Visible(f.payload.substr(0, 512)), sessionEnd_));
  return f.type == 'K';
}

// ---- The remote side
// ---------------------------------------------------------

Server::Server(const hauler::DosFs& fs, std::string world,
               std::string haulerDir, ServeOptions options, std::ostream& log)
    : fs_(fs),
      world_(std::move(world)),
      haulerDir_(std::move(haulerDir)),
      options_(options),
      log_(log) {}

Server::~Server() {
  Stop();
  for (auto& c : connections_) {
    if (c->thread.joinable()) {
      // The shutdown wakes a thread that waits on the socket, so that join returns. The descriptor
      // is closed after the join; closed earlier, its number could be given to another file while
      // the thread still uses it.
      shutdown(c->fd, SHUT_RDWR);
      c->thread.join();
    }
    close(c->fd);
  }
  for (int fd : {listen_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
}

void Server::Log(const std::string& text) {
  std::lock_guard<std::mutex> lock(logMutex_);
  log_ << text << "\n" << std::flush;
}

// Ends the poll in Run. The write does not block, and if the pipe is full its result can be
// ignored, as the bytes in it wake Run just as well.
void Server::Wake() {
  if (wake_[1] < 0) return;
  char c = 0;
  [[maybe_unused]] ssize_t r = write(wake_[1], &c, 1);
}

void Server::Stop() {
  // Set before the wake-up, so that Run finds it when it tests its loop condition.
  stop_ = true;
  Wake();
}

int Server::Listen(const std::string& address) {
  sockaddr_in sa;
  if (!ParseAddress(address, sa)) {
    Log("kxsim: serve listens on a loopback address only: " + address);
    return -1;
  }
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  if (listen_ >= 0)
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // After bind, getsockname writes the actual address back into sa, which gives the real port when
  // 0 was asked for. The chain stops at the first failure, so errno belongs to that call.
  socklen_t len = sizeof sa;
  if (listen_ < 0 ||
      bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      listen(listen_, 16) != 0 ||
      getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
      pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
    Log("kxsim: cannot listen on " + address + ": " + std::strerror(errno));
    return -1;
  }
  return ntohs(sa.sin_port);
}

int Server::Run() {
  // A refused connection is told why and then drained until its peer has
  // read that, so that the refusal is not lost to a reset.
  struct Refused {
    int fd;
    SteadyClock::time_point until;
  };
  std::vector<Refused> refused;
  auto lastActive = SteadyClock::now();
  bool idle = false;
  while (!stop_) {
    // Threads that have finished are joined and their sockets closed here, on the thread of Run,
    // which alone changes connections_. The idle time starts anew when a connection ends.
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (!(*it)->done) {
        ++it;
        continue;
      }
      (*it)->thread.join();
      close((*it)->fd);
      it = connections_.erase(it);
      lastActive = SteadyClock::now();
    }
    auto now = SteadyClock::now();
    auto idleEnd = lastActive + milliseconds(options_.idleMs);
    if (options_.idleMs > 0 && connections_.empty() && now >= idleEnd) {
      idle = true;
      break;
    }
    // Slots 0 and 1 are the listener and the wake-up pipe; refused[i] is at 2 + i, which the loop
    // after poll relies on.
    std::vector<pollfd> fds = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    SteadyClock::time_point until = SteadyClock::time_point::max();
    if (options_.idleMs > 0 && connections_.empty()) until = idleEnd;
    for (const Refused& r : refused) {
      fds.push_back({r.fd, POLLIN, 0});
      until = std::min(until, r.until);
    }
    int timeout = -1;
    if (until != SteadyClock::time_point::max())
      timeout = std::max<int>(
          0,
          static_cast<int>(
              std::chrono::duration_cast<milliseconds>(until - now).count()) +
              1);
    if (poll(fds.data(), fds.size(), timeout) < 0) continue;
    if (fds[1].revents) {
      char buf[64];
      // The pipe is emptied until read fails, or the next poll would return at once.
      while (read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    now = SteadyClock::now();
    // Going backwards, an erase moves only entries already handled, so the remaining indexes still
    // match fds.
    for (std::size_t i = refused.size(); i-- > 0;) {
      char buf[512];
      bool gone = now >= refused[i].until;
      // What the refused peer sends is read and dropped; the end of its stream, an error or one
      // second ends the wait.
      if (fds[2 + i].revents &&
          recv(refused[i].fd, buf, sizeof buf, MSG_DONTWAIT) <= 0)
        gone = true;
      if (gone) {
        close(refused[i].fd);
        refused.erase(refused.begin() + static_cast<long>(i));
      }
    }
    if (!fds[0].revents) continue;
    int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) continue;
    lastActive = now;
    NoDelay(fd);
    if (static_cast<int>(connections_.size()) >= options_.maxConnections) {
      std::string why = "busy: " + std::to_string(connections_.size()) +
                        " connections are served, try again later";
      Log("refused a connection, " + why);
      (void)send(fd, EncodeFrame('E', why).data(), 9 + why.size(),
                 MSG_DONTWAIT | MSG_NOSIGNAL);
      shutdown(fd, SHUT_WR);
      // At most 16 refused sockets linger; beyond that they are closed at once.
      if (refused.size() < 16) {
        refused.push_back({fd, now + std::chrono::seconds(1)});
      } else {
        close(fd);
      }
      continue;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    // The vector holds pointers, so the Connection stays in place when the vector grows and the
    // thread's reference remains valid.
    Connection& ref = *c;
    connections_.push_back(std::move(c));
    ref.thread = std::thread([this, &ref] { Serve(ref); });
  }
  // All are shut down before the first join, so the threads wind up side by side instead of one
  // after another.
  for (auto& c : connections_) shutdown(c->fd, SHUT_RDWR);
  for (auto& c : connections_) {
    c->thread.join();
    close(c->fd);
  }
  // Emptied so that the destructor does not close these descriptors a second time.
  connections_.clear();
  for (const Refused& r : refused) close(r.fd);
  if (idle) Log("idle, ending");
  return kRanToEnd;
}

// One connection: frames in, the in-process remote's answers out. A frame
// that is not complete in time, too long, or out of place ends it.
void Server::Serve(Connection& c) {
  const auto sessionEnd = After(options_.times.sessionMs);
  auto deadline = [&] {
    return std::min(After(options_.times.frameMs), sessionEnd);
  };
  ReadSome read = [&c](char* p, std::size_t n, SteadyClock::time_point d) {
    return SocketRead(c.fd, p, n, d);
  };
  // The file system object and the link belong to this connection alone; the world behind them is
  // shared, hence worldMutex_ around the calls below.
  hauler::DosFs fs(fs_.drives());
  InProcessLink link(fs, world_, haulerDir_);
  std::string why;    // the connection ends because of this
  bool last = false;  // or because the link dropped or the remote hung up
  while (!stop_ && why.empty() && !last) {
    Frame f;
    if (FrameError e = ReadFrame(read, deadline(), f); e != FrameError::kNone) {
      // A peer that closes the stream ends the connection without a reason in the log.
      if (e != FrameError::kClosed)
        why = e == FrameError::kTimeout && SteadyClock::now() >= sessionEnd
                  ? "the session's time is up"
                  : Describe(e);
      break;
    }
    std::string reply;
    {
      // Held while the remote works and released before the reply is sent, so a slow reader does
      // not hold up the other connections.
      std::lock_guard<std::mutex> lock(worldMutex_);
      try {
        Answer a;
        if (f.type == 'N') {
          std::optional<std::int32_t> n =
              hauler::ReadNumber(f.payload, hauler::kDigits);
          // A payload that is no number does not reach the link; it is answered with 'X' and ends
          // the connection.
          bool alive = n && link.AfterLine(*n);
          reply = EncodeFrame(alive ? 'K' : 'X', {});
          last = !alive;
          if (!n) why = "a line number that is no number";
        } else if (f.type == 'C') {
          std::size_t lf = f.payload.find('\n');
          // Without an LF, lf is npos and substr takes the whole payload as the call; mycall is
          // then empty.
          std::string call = f.payload.substr(0, lf);
          std::string mycall =
              lf == std::string::npos ? "" : f.payload.substr(lf + 1);
          a = link.Connect(call, mycall);
          if (a.hangup)
            why = "refused the call " + Visible(call);
          else
            Log("connection for " + hauler::UpperText(call));
          reply = EncodeAnswer(a);
        } else if (f.type == 'L' &&
                   f.payload.find_first_of("\r\n") == std::string::npos) {
          reply = EncodeAnswer(link.Line(f.payload));
        } else if (f.type == 'F') {
          reply = EncodeAnswer(link.SendFile(f.payload));
        } else if (f.type == 'T') {
          reply = EncodeAnswer(link.SendText(f.payload));
        } else {
          why = f.type == 'L'
                    ? "a line holding a line end"
                    : "a frame of type " + Visible(std::string(1, f.type));
        }
      } catch (const std::exception& e) {
        why = std::string("remote failed: ") + e.what();
        reply.clear();
      }
    }
    // A reply goes out even when why is already set, so a refused caller still gets its answer. A
    // failed write is noted only if there is no earlier reason.
    if (!reply.empty() && !SocketWrite(c.fd, reply, deadline()) && why.empty())
      why = "the answer was not taken in time";
  }
  if (!why.empty()) Log("connection ended: " + why);
  // Only shut down, not closed: Run closes the descriptor after joining this thread.
  shutdown(c.fd, SHUT_RDWR);
  // Set before Wake; the other way round Run could look, find the connection unfinished and go
  // back to sleep.
  c.done = true;
  Wake();
}

int Serve(const hauler::DosFs& fs, const std::string& world,
          const std::string& haulerDir, const std::string& address,
          const ServeOptions& options, std::ostream& out) {
  Server s(fs, world, haulerDir, options, out);
  int port = s.Listen(address);
  if (port < 0) return kLinkLost;
  // Printed after Listen has succeeded, so whoever reads this line can connect, and learns the
  // port chosen for 0.
  out << "listening on 127.0.0.1:" << port << "\n" << std::flush;
  return s.Run();
}

}  // namespace kxsim
