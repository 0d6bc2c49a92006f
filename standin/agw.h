// SPDX-License-Identifier: GPL-2.0-or-later
// The AGW network interface of a software TNC: its frames (a 36-byte
// header, then the data) and a client over one TCP connection. Through it
// a program registers calls, opens AX.25 connections ("circuits") and
// answers incoming ones, and moves data over them; the TNC does the radio
// side. The client serves both ends: the terminal (one circuit) and the
// remote stations of a world (several calls, several circuits at once).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kxsim::agw {

inline constexpr std::size_t kHeaderSize = 36;
// The longest data part taken from a server; a TNC sends at most one
// AX.25 information field (2048 bytes) in one frame.
inline constexpr std::size_t kMaxData = 4096;
// The longest data part handed to a server: one AX.25 frame's worth. A
// server may drop a client that sends a much longer one.
inline constexpr std::size_t kPiece = 256;
// Frames handed to the server ahead of the other station's
// acknowledgements, so that the TNC always has the next transmission ready.
// Fourteen frames are about 3 s on the air at 9600 baud; twice as many
// gain a few per cent of throughput but hold a shared channel so long that
// other links' connects time out.
inline constexpr int kWindow = 14;

struct Frame {
  unsigned char port = 0;
  char kind = 0;
  unsigned char pid = 0;
  std::string from, to;  // calls, at most 9 characters each
  std::string data;
};

std::string Encode(const Frame& f);

enum class Decoded { kFrame, kNeedMore, kBad };
// Takes the first whole frame off the front of buf. kBad (with why) when
// the header announces more data than kMaxData: the stream cannot be
// trusted past it.
Decoded Decode(std::string& buf, Frame& f, std::string& why);

// An AX.25 call: 1 to 6 letters and digits, optionally "-" and an SSID
// from 0 to 15.
bool IsValidCall(std::string_view call);

// The clock and the wait for a socket, replaceable in tests so that a
// time-out takes no time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;  // seconds, monotonic
  // Waits until fd can be read or the seconds have passed; true when it
  // can be read.
  virtual bool WaitReadable(int fd, double seconds) = 0;
};
Clock& SystemClock();

// The server closed the connection or broke the protocol.
struct AgwError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One AX.25 connection between an own call and a remote one.
struct Circuit {
  enum class State { kConnecting, kConnected, kClosed };
  std::string own, remote;
  State state = State::kConnecting;
  bool incoming = false;  // the other station opened it
  bool retryOut = false;  // closed because the other station stopped answering
  bool closedByUs = false;
  std::string notice;    // the server's text of the last change of state
  std::string received;  // data that came and was not taken yet
  std::string pending;   // data not handed to the server yet
  int outstanding = 0;   // frames handed over and not acknowledged yet
  bool asked = false;    // a frames-outstanding query is on its way
  double askAgainAt = 0;
  double lastActivity = 0;  // the last byte received or frame acknowledged
  std::uint64_t bytesReceived = 0;
  // Nothing waits to go and everything sent was acknowledged.
  bool Delivered() const {
    return pending.empty() && outstanding == 0 && !asked;
  }
};

class Client {
 public:
  // Takes the connected socket fd.
  Client(int fd, Clock& clock);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connects to HOST:PORT; throws AgwError.
  static std::unique_ptr<Client> Dial(const std::string& hostPort,
                                      double timeoutSeconds, Clock& clock);

  // Registers a call with the server and waits for its answer; throws
  // AgwError when it is refused or does not come in time.
  void Register(const std::string& call, double timeoutSeconds);
  // Asks for a connection from own to remote.
  Circuit& Connect(const std::string& own, const std::string& remote);
  // Queues data for the circuit: it goes in pieces of at most kPiece
  // bytes, paced by the frames-outstanding query.
  void Send(Circuit& c, std::string_view bytes);
  // Asks the server to end the connection.
  void Disconnect(Circuit& c);
  // Forgets a closed circuit (the reference becomes invalid).
  void Forget(Circuit& c);

  // Reads frames and hands queued data over until done() holds (true) or
  // the deadline (of the clock) passes (false). Throws AgwError when the
  // server closes or sends a bad frame.
  bool Pump(const std::function<bool()>& done, double deadline);

  Circuit* Find(const std::string& own, const std::string& remote);
  // Circuits the other stations opened since the last call.
  std::vector<Circuit*> TakeIncoming();
  bool HasIncoming() const { return !incoming_.empty(); }
  Clock& clock() { return clock_; }
  int fd() const { return fd_; }

 private:
  void Write(const Frame& f);
  void ReadSome();
  void Dispatch(const Frame& f);
  void Flow();
  Circuit& Get(const std::string& own, const std::string& remote);

  int fd_;
  Clock& clock_;
  std::string in_;
  std::list<Circuit> circuits_;
  std::vector<Circuit*> incoming_;
  std::map<std::string, int> registered_;  // call -> 1 ok, 0 refused
};

}  // namespace kxsim::agw
