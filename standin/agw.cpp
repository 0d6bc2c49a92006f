// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/agw.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace kxsim::agw {

namespace {

// Turns frames into bytes and back, and runs many circuits over one TCP socket without a thread of
// its own. Pump is the engine: Flow hands queued data to the TNC, ReadSome collects bytes, Decode
// cuts them into frames and Dispatch applies each to its circuit. Circuits therefore change state
// or receive data only while a caller is inside Pump or Register, which pumps too. Received data
// stays in the circuit until the caller takes it.
void PutCall(std::string& h, std::size_t at, const std::string& call) {
  // Stops at nine characters: the field has ten bytes, and the last keeps the zero that Encode
  // filled in.
  for (std::size_t i = 0; i < call.size() && i < 9; ++i) h[at + i] = call[i];
}

std::string GetCall(const std::string& h, std::size_t at) {
  std::string c;
  // Bounded by the field's ten bytes, since a server may fill it without a terminating zero.
  for (std::size_t i = 0; i < 10 && h[at + i] != '\0'; ++i) c += h[at + i];
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

std::uint32_t GetLe32(const std::string& h, std::size_t at) {
  // Starts at the highest byte: 2c 01 00 00 gives 0x012c, which is 300. The unsigned cast keeps a
  // byte above 0x7f from spreading its sign over the result.
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(h[at + i]);
  return v;
}

void PutLe32(std::string& h, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    h[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

class RealClock : public Clock {
 public:
  double Now() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
  }
  // Rounds up, so a wait of 0.4 ms becomes 1 ms and not a busy loop of zero waits. A hang-up also
  // counts as readable, which lets ReadSome find the end. An interrupted poll returns false early,
  // so callers must look at the clock again.
  bool WaitReadable(int fd, double seconds) override {
    pollfd p{fd, POLLIN, 0};
    int ms = seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds * 1000));
    int r = poll(&p, 1, ms);
    return r > 0;
  }
};

}  // namespace

std::string Encode(const Frame& f) {
  // Starting from zeros leaves the header bytes that aren't set below at 0.
  std::string h(kHeaderSize, '\0');
  h[0] = static_cast<char>(f.port);
  h[4] = f.kind;
  h[6] = static_cast<char>(f.pid);
  PutCall(h, 8, f.from);
  PutCall(h, 18, f.to);
  PutLe32(h, 28, static_cast<std::uint32_t>(f.data.size()));
  return h + f.data;
}

// Leaves buf untouched unless it returns kFrame, so the caller can append more bytes and try
// again. With 5 bytes of data a frame is whole at 41 bytes; at 40 the answer is kNeedMore.
Decoded Decode(std::string& buf, Frame& f, std::string& why) {
  if (buf.size() < kHeaderSize) return Decoded::kNeedMore;
  std::uint32_t n = GetLe32(buf, 28);
  // Checked before waiting for the data, or a wrong length would have the client collect up to 4
  // GB.
  if (n > kMaxData) {
    why = "frame '" + std::string(1, buf[4]) + "' announces " +
          std::to_string(n) + " bytes of data";
    return Decoded::kBad;
  }
  if (buf.size() < kHeaderSize + n) return Decoded::kNeedMore;
  f.port = static_cast<unsigned char>(buf[0]);
  f.kind = buf[4];
  f.pid = static_cast<unsigned char>(buf[6]);
  f.from = GetCall(buf, 8);
  f.to = GetCall(buf, 18);
  f.data = buf.substr(kHeaderSize, n);
  buf.erase(0, kHeaderSize + n);
  return Decoded::kFrame;
}

bool IsValidCall(std::string_view call) {
  std::size_t dash = call.find('-');
  // Without a dash, find gives npos and substr then takes the whole call.
  std::string_view base = call.substr(0, dash);
  if (base.empty() || base.size() > 6) return false;
  for (char c : base)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  if (dash == std::string_view::npos) return true;
  std::string_view ssid = call.substr(dash + 1);
  if (ssid.empty() || ssid.size() > 2) return false;
  int v = 0;
  for (char c : ssid) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // A leading zero is refused in two digits, so each SSID has one spelling: "N0CALL-7" passes,
  // "N0CALL-07" and "N0CALL-16" don't.
  return v <= 15 && !(ssid.size() == 2 && ssid[0] == '0');
}

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

Client::Client(int fd, Clock& clock) : fd_(fd), clock_(clock) {}

Client::~Client() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<Client> Client::Dial(const std::string& hostPort,
                                     double timeoutSeconds, Clock& clock) {
  // Takes the last colon, because an IPv6 host in brackets has colons of its own.
  std::size_t colon = hostPort.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == hostPort.size())
    throw AgwError("not HOST:PORT: " + hostPort);
  std::string host = hostPort.substr(0, colon);
  std::string port = hostPort.substr(colon + 1);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || !res)
    throw AgwError("unknown address " + hostPort);
  std::string why = "cannot connect to " + hostPort;
  int fd = -1;
  // Tries the addresses in turn until one connects. Each gets the full time-out, so three dead
  // addresses at 10 s can take 30 s.
  for (addrinfo* a = res; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                a->ai_protocol);
    if (fd < 0) continue;
    int r = connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int ms = static_cast<int>(std::ceil(timeoutSeconds * 1000));
      int err = 0;
      socklen_t len = sizeof err;
      // A writable socket only means that the attempt ended; SO_ERROR tells whether it succeeded.
      // On a time-out err stays 0 and no reason is added.
      if (poll(&p, 1, ms) == 1 &&
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
        r = 0;
      else if (err != 0)
        why += std::string(": ") + std::strerror(err);
    } else if (r != 0) {
      why += std::string(": ") + std::strerror(errno);
    }
    if (r != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(res);
  if (fd < 0) throw AgwError(why);
  // Back to blocking, as Write relies on send waiting for room. ReadSome asks for no waiting on
  // its own calls.
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A server that stops reading must not hold a write for ever.
  timeval tv{static_cast<time_t>(std::max(1.0, timeoutSeconds)), 0};
  // Whole seconds, at least 1, since zero would mean no limit: 0.5 becomes 1 and 2.7 becomes 2.
  // When it runs out, send fails and Write throws.
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return std::make_unique<Client>(fd, clock);
}

// Repeats until the whole frame is out, as send may take only part. After a throw half a frame may
// have gone, so the connection can't be used further.
void Client::Write(const Frame& f) {
  std::string bytes = Encode(f);
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    // MSG_NOSIGNAL turns a closed connection into an error here; otherwise SIGPIPE would end the
    // process.
    ssize_t w = send(fd_, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw AgwError("the TNC does not take data (closed or stuck)");
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void Client::ReadSome() {
  char buf[16384];
  ssize_t r;
  do {
    r = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
  } while (r < 0 && errno == EINTR);
  if (r == 0) throw AgwError("the TNC closed the connection");
  if (r < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    throw AgwError(std::string("reading from the TNC: ") +
                   std::strerror(errno));
  }
  // One read may hold several frames or a piece of one. The loop dispatches the whole ones, and
  // the rest waits in in_ for the next read.
  in_.append(buf, static_cast<std::size_t>(r));
  for (;;) {
    Frame f;
    std::string why;
    Decoded d = Decode(in_, f, why);
    if (d == Decoded::kNeedMore) return;
    if (d == Decoded::kBad) throw AgwError("bad frame from the TNC: " + why);
    Dispatch(f);
  }
}

Circuit& Client::Get(const std::string& own, const std::string& remote) {
  if (Circuit* c = Find(own, remote)) return *c;
  // A list, so that adding a circuit leaves the references and pointers to the others valid.
  circuits_.emplace_back();
  Circuit& c = circuits_.back();
  c.own = own;
  c.remote = remote;
  c.lastActivity = clock_.Now();
  return c;
}

Circuit* Client::Find(const std::string& own, const std::string& remote) {
  for (Circuit& c : circuits_)
    if (c.own == own && c.remote == remote) return &c;
  return nullptr;
}

void Client::Dispatch(const Frame& f) {
  // The copy without trailing zeros serves the notices; data for a circuit comes from f.data,
  // where zeros count.
  std::string text = f.data;
  while (!text.empty() && text.back() == '\0') text.pop_back();
  double now = clock_.Now();
  switch (f.kind) {
    case 'X':
      registered_[f.from] = !f.data.empty() && f.data[0] == 1;
      break;
    case 'C': {  // from the remote station, to the own call
      Circuit* c = Find(f.to, f.from);
      // A connection the other station opens again while it stands (it
      // did not hear the TNC's acceptance) is a new one: the TNC dropped
      // what was queued for the old.
      if (!c || c->state == Circuit::State::kClosed || c->incoming) {
        // A new connection from the other station (the same circuit again
        // when it had one before: it starts afresh).
        c = &Get(f.to, f.from);
        *c = Circuit{};
        c->own = f.to;
        c->remote = f.from;
        c->incoming = true;
        // A circuit that starts afresh keeps its address and may still be listed, so it is added
        // only once.
        if (std::find(incoming_.begin(), incoming_.end(), c) == incoming_.end())
          incoming_.push_back(c);
      }
      c->state = Circuit::State::kConnected;
      c->notice = text;
      c->lastActivity = now;
      break;
    }
    case 'D':
      if (Circuit* c = Find(f.to, f.from);
          c && c->state != Circuit::State::kClosed) {
        c->received += f.data;
        c->bytesReceived += f.data.size();
        c->lastActivity = now;
      }
      break;
    case 'd':
      // Received data is kept, so what came before the end can still be read. Clearing the rest
      // makes Delivered() true even if queued bytes never went; the state tells the difference.
      if (Circuit* c = Find(f.to, f.from)) {
        c->state = Circuit::State::kClosed;
        c->retryOut = text.find("RETRYOUT") != std::string::npos;
        c->notice = text;
        c->pending.clear();
        c->outstanding = 0;
        c->asked = false;
      }
      break;
    case 'Y':  // from the own call, to the remote station
      // GetLe32 checks no bounds, hence the test for four bytes.
      if (Circuit* c = Find(f.from, f.to); c && f.data.size() >= 4) {
        int n = static_cast<int>(GetLe32(f.data, 0));
        // Only a falling count is a sign of life: from 10 to 7 means three frames were
        // acknowledged, while 10 again leaves lastActivity alone.
        if (n < c->outstanding) c->lastActivity = now;
        c->outstanding = std::max(0, n);
        c->asked = false;
        // Ask again soon while frames are on their way.
        c->askAgainAt = now + 0.05;
      }
      break;
    default:  // version, ports, monitoring: not used
      break;
  }
}

void Client::Flow() {
  double now = clock_.Now();
  for (Circuit& c : circuits_) {
    // One query at a time: until its answer comes, the circuit hands over nothing more.
    if (c.state != Circuit::State::kConnected || c.asked) continue;
    if (c.pending.empty() && c.outstanding == 0) continue;
    if (now < c.askAgainAt) continue;
    // With 10 frames outstanding there is room for 4; 600 pending bytes then go as 256, 256 and
    // 88, which makes 13.
    int room = kWindow - c.outstanding;
    while (room > 0 && !c.pending.empty()) {
      std::size_t n = std::min(kPiece, c.pending.size());
      Frame d;
      d.kind = 'D';
      d.pid = 0xf0;
      d.from = c.own;
      d.to = c.remote;
      d.data = c.pending.substr(0, n);
      Write(d);
      c.pending.erase(0, n);
      ++c.outstanding;
      --room;
    }
    // Sent after the data on the same stream, so that it asks about a queue that already had these
    // frames.
    Frame y;
    y.kind = 'Y';
    y.from = c.own;
    y.to = c.remote;
    Write(y);
    c.asked = true;
  }
}

void Client::Register(const std::string& call, double timeoutSeconds) {
  // Drops an earlier answer for this call, which would otherwise end the wait at once.
  registered_.erase(call);
  Frame x;
  x.kind = 'X';
  x.from = call;
  Write(x);
  bool answered = Pump([&] { return registered_.count(call) > 0; },
                       clock_.Now() + timeoutSeconds);
  if (!answered)
    throw AgwError("no answer from the TNC to registering " + call);
  if (!registered_[call]) throw AgwError("the TNC refused the call " + call);
}

Circuit& Client::Connect(const std::string& own, const std::string& remote) {
  Circuit& c = Get(own, remote);
  // Resets in place, so older references to this pair of calls now show the new connection. It is
  // still kConnecting on return; the caller must pump until that changes.
  c = Circuit{};  // a connection of its own, even where one was before
  c.own = own;
  c.remote = remote;
  c.lastActivity = clock_.Now();
  Frame f;
  f.kind = 'C';
  f.pid = 0xf0;
  f.from = own;
  f.to = remote;
  Write(f);
  return c;
}

void Client::Send(Circuit& c, std::string_view bytes) {
  // Bytes for a circuit that isn't connected are dropped without an error, so callers check the
  // state first.
  if (c.state != Circuit::State::kConnected) return;
  c.pending.append(bytes);
  Flow();
}

void Client::Disconnect(Circuit& c) {
  if (c.state == Circuit::State::kClosed) return;
  // Only notes the wish: the state stays as it is until the TNC's 'd' frame is dispatched. Data
  // that must arrive should be pumped until Delivered() before this call.
  c.closedByUs = true;
  Frame f;
  f.kind = 'd';
  f.from = c.own;
  f.to = c.remote;
  Write(f);
}

void Client::Forget(Circuit& c) {
  // Goes first, so that incoming_ never keeps a pointer to a removed circuit.
  std::erase(incoming_, &c);
  circuits_.remove_if([&](const Circuit& x) { return &x == &c; });
}

std::vector<Circuit*> Client::TakeIncoming() {
  std::vector<Circuit*> v;
  // The swap hands each circuit out once; they still belong to circuits_, and Forget makes the
  // pointers invalid.
  v.swap(incoming_);
  return v;
}

bool Client::Pump(const std::function<bool()>& done, double deadline) {
  for (;;) {
    Flow();
    if (done()) return true;
    double now = clock_.Now();
    // What can be read now is read even at the deadline.
    double wait = std::max(0.0, deadline - now);
    // Wakes early for the next query: with the deadline 10 s off and askAgainAt 0.05 s off, it
    // waits 0.05 s. A circuit already asked needs no timer, as its answer makes the socket
    // readable.
    for (const Circuit& c : circuits_)
      if (c.state == Circuit::State::kConnected && !c.asked &&
          (!c.pending.empty() || c.outstanding > 0))
        wait = std::min(wait, std::max(0.0, c.askAgainAt - now));
    if (clock_.WaitReadable(fd_, wait)) {
      ReadSome();
      // Past the deadline one read is the last, so a steady stream can't hold the caller. Flow
      // then acts on what that read brought before done() decides.
      if (clock_.Now() < deadline) continue;
      Flow();
      return done();
    }
    if (clock_.Now() >= deadline) return done();
  }
}

}  // namespace kxsim::agw
