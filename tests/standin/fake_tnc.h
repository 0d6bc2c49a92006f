// SPDX-License-Identifier: GPL-2.0-or-later
// A fake software TNC on the other end of a socket pair, and a clock that
// moves only when the client waits: the AGW client and the air link are
// tested against it without a radio and without taking time. The TNC
// answers the client's frames as direwolf does, acknowledges a few of the
// data frames it was handed each time the client waits, hands the data to
// `station` (the other side, played by the test), and puts frames the
// test scheduled once the clock reaches their time.
#pragma once
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "standin/agw.h"

namespace kxsim::agw {

class FakeClock : public Clock {
 public:
  double now = 1000;
  std::function<void()> beforeWait;
  // When the other side does something next (a time of the clock).
  std::function<double()> next;
  double Now() override { return now; }
  bool WaitReadable(int fd, double seconds) override {
    if (beforeWait) beforeWait();
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) return true;
    double until = now + std::max(seconds, 0.001);
    if (next) until = std::min(until, std::max(next(), now + 0.001));
    now = until;
    if (beforeWait) beforeWait();
    return poll(&p, 1, 0) > 0;
  }
};

class FakeTnc {
 public:
  FakeTnc(int fd, FakeClock& clock) : fd_(fd), clock_(clock) {}
  ~FakeTnc() {
    if (fd_ >= 0) close(fd_);
  }
  std::set<std::string> refuse, present;  // calls refused; stations on air
  bool silent = false;
  int ackPerStep = 3;
  int unacked = 0, maxUnacked = 0;
  std::size_t longestPiece = 0;
  std::string data;  // every 'D' byte from the client, in order
  std::vector<Frame> got;
  // The other side: called with each piece of data the client sends.
  std::function<void(const std::string&)> station;

  void Put(const Frame& f) {
    std::string b = Encode(f);
    if (fd_ >= 0) (void)!write(fd_, b.data(), b.size());
  }
  void Put(char kind, const std::string& from, const std::string& to,
           const std::string& d) {
    Frame f;
    f.kind = kind;
    f.from = from;
    f.to = to;
    f.data = d;
    Put(f);
  }
  // A frame from the station at a later time of the clock.
  void Later(double seconds, char kind, const std::string& from,
             const std::string& to, const std::string& d) {
    Frame f;
    f.kind = kind;
    f.from = from;
    f.to = to;
    f.data = d;
    later_.insert({clock_.now + seconds, f});
  }
  void Close() {
    close(fd_);
    fd_ = -1;
  }
  double Next() const { return later_.empty() ? 1e18 : later_.begin()->first; }
  void Step() {
    if (fd_ < 0) return;
    unacked = std::max(0, unacked - ackPerStep);
    while (!later_.empty() && later_.begin()->first <= clock_.now) {
      Put(later_.begin()->second);
      later_.erase(later_.begin());
    }
    char b[65536];
    ssize_t n;
    while ((n = recv(fd_, b, sizeof b, MSG_DONTWAIT)) > 0) in_.append(b, n);
    Frame f;
    std::string why;
    while (Decode(in_, f, why) == Decoded::kFrame) {
      got.push_back(f);
      Answer(f);
    }
  }

 private:
  void Answer(const Frame& f) {
    if (silent) return;
    switch (f.kind) {
      case 'X':
        Put('X', f.from, "", std::string(1, refuse.count(f.from) ? 0 : 1));
        break;
      case 'C':
        if (present.count(f.to))
          Put('C', f.to, f.from,
              "*** CONNECTED With Station " + f.to + "\r" + std::string(1, 0));
        else
          Put('d', f.to, f.from,
              "*** DISCONNECTED RETRYOUT With " + f.to + "\r" +
                  std::string(1, 0));
        break;
      case 'D':
        data += f.data;
        longestPiece = std::max(longestPiece, f.data.size());
        maxUnacked = std::max(maxUnacked, ++unacked);
        if (station) station(f.data);
        break;
      case 'Y': {
        std::string c(4, '\0');
        c[0] = static_cast<char>(unacked);
        Put('Y', f.from, f.to, c);
        break;
      }
      case 'd':
        Put('d', f.to, f.from, "*** DISCONNECTED From Station " + f.to + "\r");
        break;
    }
  }
  int fd_;
  FakeClock& clock_;
  std::string in_;
  std::multimap<double, Frame> later_;
};

// A client and its fake TNC.
struct FakePair {
  FakeClock clock;
  std::unique_ptr<FakeTnc> tnc;
  int clientFd = -1;
  FakePair() {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return;
    tnc = std::make_unique<FakeTnc>(sv[1], clock);
    clientFd = sv[0];
    clock.beforeWait = [this] { tnc->Step(); };
    clock.next = [this] { return tnc->Next(); };
  }
  // The client end, once (the client owns it then).
  std::unique_ptr<Client> TakeClient() {
    int fd = clientFd;
    clientFd = -1;
    return std::make_unique<Client>(fd, clock);
  }
  ~FakePair() {
    if (clientFd >= 0) close(clientFd);
  }
};

}  // namespace kxsim::agw
