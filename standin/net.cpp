// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace kxsim {

namespace {

bool ParseAddress(const std::string& address, sockaddr_in& sa) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = address.substr(0, colon);
  if (host != "127.0.0.1" && host != "localhost") return false;  // loopback
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  char* end = nullptr;
  long port = std::strtol(address.c_str() + colon + 1, &end, 10);
  if (!end || *end || port < 0 || port > 65535) return false;
  sa.sin_port = htons(static_cast<unsigned short>(port));
  return true;
}

// Timeouts on both directions; no Nagle delay, since every frame waits for
// its answer.
void SetTimeouts(int fd, int seconds) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval tv{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool ReadAll(int fd, char* p, std::size_t n) {
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool SendFrame(int fd, char type, const std::string& payload) {
  char head[10];
  std::snprintf(head, sizeof head, "%c%08zX", type, payload.size());
  std::string frame = std::string(head, 9) + payload;
  return WriteAll(fd, frame.data(), frame.size());
}

bool ReadFrame(int fd, char& type, std::string& payload) {
  char head[10] = {};
  if (!ReadAll(fd, head, 9)) return false;
  type = head[0];
  char* end = nullptr;
  unsigned long n = std::strtoul(head + 1, &end, 16);
  if (end != head + 9 || n > (1ul << 30)) return false;
  payload.assign(n, '\0');
  return ReadAll(fd, payload.data(), n);
}

std::pair<std::string, std::string> SplitLf(const std::string& s) {
  std::size_t p = s.find('\n');
  if (p == std::string::npos) return {s, {}};
  return {s.substr(0, p), s.substr(p + 1)};
}

}  // namespace

TcpLink::TcpLink(const std::string& address, int timeoutSeconds) {
  sockaddr_in sa;
  if (!ParseAddress(address, sa))
    throw LinkLost("not a loopback address: " + address);
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) throw LinkLost("no socket");
  SetTimeouts(fd_, timeoutSeconds);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(fd_);
    fd_ = -1;
    throw LinkLost("cannot connect to " + address);
  }
}

TcpLink::~TcpLink() {
  if (fd_ >= 0) close(fd_);
}

Answer TcpLink::Ask(char type, const std::string& payload) {
  if (!SendFrame(fd_, type, payload)) throw LinkLost("send failed");
  Answer a;
  for (;;) {
    char t;
    std::string p;
    if (!ReadFrame(fd_, t, p)) throw LinkLost("no answer (timeout or closed)");
    if (t == 'R') {
      auto [name, bytes] = SplitLf(p);
      a.files.push_back({name, bytes});
    } else if (t == 'A' && !p.empty()) {
      a.hangup = p[0] == 'H';
      a.text = p.substr(1);
      return a;
    } else {
      throw LinkLost("bad frame");
    }
  }
}

Answer TcpLink::Connect(const std::string& call, const std::string& mycall) {
  return Ask('C', call + "\n" + mycall);
}
Answer TcpLink::Line(const std::string& text) { return Ask('L', text); }
Answer TcpLink::SendFile(const std::string& bytes) { return Ask('F', bytes); }
Answer TcpLink::SendText(const std::string& bytes) { return Ask('T', bytes); }

bool TcpLink::AfterLine(int lineNo) {
  if (!SendFrame(fd_, 'N', std::to_string(lineNo)))
    throw LinkLost("send failed");
  char t;
  std::string p;
  if (!ReadFrame(fd_, t, p)) throw LinkLost("no answer (timeout or closed)");
  return t == 'K';
}

namespace {

// One connection: frames in, the in-process remote's answers out.
void ServeConnection(int fd, const hauler::DosFs& fs, const std::string& world,
                     const std::string& haulerDir, std::ostream& out) {
  InProcessLink link(fs, world, haulerDir);
  for (;;) {
    char t;
    std::string p;
    if (!ReadFrame(fd, t, p)) return;
    if (t == 'N') {
      bool alive = link.AfterLine(std::atoi(p.c_str()));
      if (!SendFrame(fd, alive ? 'K' : 'X', {}) || !alive) return;
      continue;
    }
    Answer a;
    try {
      if (t == 'C') {
        auto [call, mycall] = SplitLf(p);
        out << "connection for " << call << "\n" << std::flush;
        a = link.Connect(call, mycall);
      } else if (t == 'L') {
        a = link.Line(p);
      } else if (t == 'F') {
        a = link.SendFile(p);
      } else if (t == 'T') {
        a = link.SendText(p);
      } else {
        return;
      }
    } catch (const std::exception& e) {
      out << "remote failed: " << e.what() << "\n" << std::flush;
      return;
    }
    for (const Delivery& d : a.files)
      if (!SendFrame(fd, 'R', d.name + "\n" + d.bytes)) return;
    if (!SendFrame(fd, 'A', (a.hangup ? "H" : "-") + a.text)) return;
  }
}

}  // namespace

int Serve(const hauler::DosFs& fs, const std::string& world,
          const std::string& haulerDir, const std::string& address,
          int idleSeconds, int timeoutSeconds, std::ostream& out) {
  sockaddr_in sa;
  if (!ParseAddress(address, sa)) {
    out << "kxsim: serve listens on 127.0.0.1 only: " << address << "\n";
    return kUsage;
  }
  int ls = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (ls < 0 || bind(ls, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      listen(ls, 4) != 0) {
    out << "kxsim: cannot listen on " << address << "\n";
    return kLinkLost;
  }
  socklen_t len = sizeof sa;
  getsockname(ls, reinterpret_cast<sockaddr*>(&sa), &len);
  out << "listening on 127.0.0.1:" << ntohs(sa.sin_port) << "\n" << std::flush;
  for (;;) {
    pollfd pfd{ls, POLLIN, 0};
    int r = poll(&pfd, 1, idleSeconds > 0 ? idleSeconds * 1000 : -1);
    if (r == 0) break;  // idle too long
    if (r < 0) continue;
    int fd = accept(ls, nullptr, nullptr);
    if (fd < 0) continue;
    SetTimeouts(fd, timeoutSeconds);
    ServeConnection(fd, fs, world, haulerDir, out);
    close(fd);
  }
  close(ls);
  out << "idle, ending\n";
  return kRanToEnd;
}

}  // namespace kxsim
