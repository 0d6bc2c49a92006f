// SPDX-License-Identifier: GPL-2.0-or-later
// A misbehaving other side for the tests over the air, on a TNC's AGW
// interface.
//
//   air_peer station ADDRESS CALL MODE    answers one connect to CALL
//   air_peer terminal ADDRESS MYCALL CALL MODE   connects to CALL
//
// A station MODE: "bad-length" (a #BIN# header whose length is no number),
// "short-file" (a header for 100 bytes, then 40 and silence), "endless-line"
// (text without a line end, until the other side disconnects), "silent"
// (connects, then says nothing). A terminal MODE: "bad-header",
// "endless-line". Everything received is written to standard output; the
// exit code is 0 when the other side ended the connection, 1 when this
// side gave up (after 60 s), 2 on a TNC fault.
#include <iostream>
#include <string>

#include "standin/agw.h"

using kxsim::agw::Circuit;
using kxsim::agw::Client;

namespace {

int Usage() {
  std::cerr << "usage: air_peer station ADDRESS CALL MODE\n"
               "       air_peer terminal ADDRESS MYCALL CALL MODE\n";
  return 64;
}

// Sends a piece of `text` whenever the TNC has room, until the circuit
// closes or the time is up.
bool Flood(Client& client, Circuit& c, double until) {
  std::string chunk(1024, 'A');
  while (c.state == Circuit::State::kConnected) {
    if (client.clock().Now() >= until) return false;
    if (c.pending.size() < 4096) client.Send(c, chunk);
    client.Pump([&] { return c.state != Circuit::State::kConnected; },
                client.clock().Now() + 0.2);
    if (!c.received.empty()) {
      std::cout << c.received << std::flush;
      c.received.clear();
    }
  }
  return true;
}

// Prints what comes until the circuit closes.
bool Listen(Client& client, Circuit& c, double until) {
  while (c.state != Circuit::State::kClosed) {
    if (client.clock().Now() >= until) return false;
    client.Pump(
        [&] {
          return !c.received.empty() || c.state == Circuit::State::kClosed;
        },
        until);
    std::cout << c.received << std::flush;
    c.received.clear();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") return Usage() == 0;
  if (argc < 5) return Usage();
  std::string role = argv[1], address = argv[2];
  try {
    std::unique_ptr<Client> client =
        Client::Dial(address, 10, kxsim::agw::SystemClock());
    double until = client->clock().Now() + 60;
    if (role == "station" && argc == 5) {
      std::string call = argv[3], mode = argv[4];
      client->Register(call, 10);
      std::cout << "ready " << call << "\n" << std::flush;
      Circuit* c = nullptr;
      client->Pump(
          [&] {
            for (Circuit* in : client->TakeIncoming()) c = in;
            return c != nullptr;
          },
          until);
      if (!c) return 1;
      client->Send(*c, call + ">\r\n");
      if (mode == "bad-length") {
        client->Send(*c, "#BIN#12x4#|1234#BAD.TXT\r");
      } else if (mode == "short-file") {
        client->Send(*c, "#BIN#100#|1234#SHORT.TXT\r");
        client->Pump(
            [&] { return c->received.find("#OK#") != std::string::npos; },
            until);
        client->Send(*c, std::string(40, 'x'));
      } else if (mode == "endless-line") {
        return Flood(*client, *c, until) ? 0 : 1;
      } else if (mode != "silent") {
        return Usage();
      }
      return Listen(*client, *c, until) ? 0 : 1;
    }
    if (role == "terminal" && argc == 6) {
      std::string mycall = argv[3], call = argv[4], mode = argv[5];
      client->Register(mycall, 10);
      Circuit& c = client->Connect(mycall, call);
      client->Pump([&] { return c.state != Circuit::State::kConnecting; },
                   until);
      std::cout << c.notice << "\n" << std::flush;
      if (c.state != Circuit::State::kConnected) return 0;
      if (mode == "bad-header") {
        client->Send(c, "#BIN#-7#|1#X.TXT\r//E still here\r");
      } else if (mode == "endless-line") {
        return Flood(*client, c, until) ? 0 : 1;
      } else {
        return Usage();
      }
      client->Pump(
          [&] { return c.received.find("still here") != std::string::npos; },
          client->clock().Now() + 20);
      std::cout << c.received << std::flush;
      c.received.clear();
      client->Disconnect(c);
      return Listen(*client, c, until) ? 0 : 1;
    }
    return Usage();
  } catch (const kxsim::agw::AgwError& e) {
    std::cerr << "air_peer: " << e.what() << "\n";
    return 2;
  }
}
