// The HTTP server's own handling of connections: kept-alive and pipelined requests, replies
// the library makes itself, a reply past the send buffer, a client waiting for "100 Continue",
// more connections than workers, a client slow in the middle of a request, the keep-alive time
// and a stop while connections wait for their next request.
#include "server/http_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tw::server::testing {
namespace {

using Clock = std::chrono::steady_clock;

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    http_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(300 * 1024, 'b'), "text/plain");
    });
    http_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body, "text/plain");
    });
    http_.set_keep_alive_timeout(KeepAliveSeconds());
    http_.set_keep_alive_max_count(100);
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    if (thread_.joinable()) {
      http_.Stop();
      thread_.join();
    }
    for (int sock : sockets_) ::close(sock);
  }
  virtual int KeepAliveSeconds() const { return 30; }

  // A new connection to the server; the last one made is the one Send and ReceiveUntil use
  // unless they are given another.
  int Connect() {
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    sockets_.push_back(sock);
    socket_ = sock;
    return sock;
  }
  void Send(const std::string& bytes) { Send(socket_, bytes); }
  static void Send(int sock, const std::string& bytes) {
    ASSERT_EQ(::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  template <class Enough>
  std::string ReceiveUntil(Enough enough) {
    return ReceiveUntil(socket_, enough);
  }
  // What arrives until `enough` says so, the connection closes or 5 s pass.
  template <class Enough>
  static std::string ReceiveUntil(int sock, Enough enough) {
    std::string got;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!enough(got) && Clock::now() < deadline) {
      pollfd fd{sock, POLLIN, 0};
      if (::poll(&fd, 1, 100) <= 0) continue;
      char block[65536];
      ssize_t n = ::recv(sock, block, sizeof block, 0);
      if (n <= 0) break;
      got.append(block, static_cast<size_t>(n));
    }
    return got;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  static constexpr size_t kWorkers = 2;
  HttpServer http_{kWorkers};
  int port_ = 0;
  std::thread thread_;
  std::vector<int> sockets_;
  int socket_ = -1;
};

const std::string kHello = "GET /hello HTTP/1.1\r\nHost: test\r\n\r\n";
bool EndsInHello(const std::string& s) { return s.ends_with("hello"); }

TEST_F(HttpServerTest, KeptAliveAndPipelinedRequestsAreAllAnsweredInOrder) {
  Connect();
  const std::string get = "GET /hello HTTP/1.1\r\nHost: test\r\n\r\n";
  Send(get);
  std::string first = ReceiveUntil([](const std::string& s) { return s.ends_with("hello"); });
  EXPECT_TRUE(first.starts_with("HTTP/1.1 200 OK")) << first;
  // Two more in one piece on the same connection, a while later.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Send(get + "POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 5\r\n\r\nworld");
  std::string both = ReceiveUntil([](const std::string& s) { return s.ends_with("world"); });
  EXPECT_EQ(Count(both, "HTTP/1.1 200 OK"), 2u) << both;
  EXPECT_LT(both.find("hello"), both.find("world"));
}

TEST_F(HttpServerTest, ARequestTheLibraryRefusesStillGetsItsReply) {
  Connect();
  Send("NONSENSE\r\n\r\n");
  std::string reply = ReceiveUntil([](const std::string&) { return false; });  // to the close
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 400")) << reply;
}

TEST_F(HttpServerTest, AReplyLargerThanTheSendBufferArrivesWhole) {
  Connect();
  Send("GET /big HTTP/1.1\r\nHost: test\r\n\r\n");
  constexpr size_t kBody = 300 * 1024;
  std::string reply = ReceiveUntil([](const std::string& s) {
    size_t head = s.find("\r\n\r\n");
    return head != std::string::npos && s.size() >= head + 4 + kBody;
  });
  size_t body = reply.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(reply.size() - body - 4, kBody);
  EXPECT_NE(reply.find("Content-Length: 307200"), std::string::npos);
}

TEST_F(HttpServerTest, AClientWaitingForContinueGetsItBeforeSendingTheBody) {
  Connect();
  Send("POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n");
  std::string interim =
      ReceiveUntil([](const std::string& s) { return s.find("\r\n\r\n") != std::string::npos; });
  EXPECT_TRUE(interim.starts_with("HTTP/1.1 100 Continue")) << interim;
  Send("body");
  std::string reply = ReceiveUntil([](const std::string& s) { return s.ends_with("body"); });
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK")) << reply;
}

TEST_F(HttpServerTest, StopEndsConnectionsThatWaitForTheirNextRequest) {
  Connect();
  Send("GET /hello HTTP/1.1\r\nHost: test\r\n\r\n");
  ReceiveUntil([](const std::string& s) { return s.ends_with("hello"); });
  // The connection now waits up to its keep-alive time, 30 s; the stop does not.
  auto start = Clock::now();
  http_.Stop();
  thread_.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  std::string after = ReceiveUntil([](const std::string&) { return false; });
  EXPECT_TRUE(after.empty()) << after;  // closed, nothing more sent
}

TEST_F(HttpServerTest, ConnectionsWaitingForTheirNextRequestHoldNoWorker) {
  // Four times as many kept-alive connections as workers, each answered in turn, and then
  // again in the opposite order.
  std::vector<int> connections;
  for (size_t i = 0; i < 4 * kWorkers; ++i) connections.push_back(Connect());
  for (int round = 0; round < 2; ++round) {
    for (int sock : connections) {
      Send(sock, kHello);
      EXPECT_TRUE(EndsInHello(ReceiveUntil(sock, EndsInHello))) << "round " << round;
    }
    std::reverse(connections.begin(), connections.end());
  }
}

TEST_F(HttpServerTest, AClientSlowInTheMiddleOfARequestHoldsUpNoOtherClient) {
  // Each of these holds a worker while it waits for the rest of its request, all but one.
  std::vector<int> slow;
  for (size_t i = 0; i + 1 < kWorkers; ++i) {
    slow.push_back(Connect());
    Send(slow.back(), "POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 4\r\n\r\nbo");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int quick = Connect();
  for (int i = 0; i < 3; ++i) {
    Send(quick, kHello);
    EXPECT_TRUE(EndsInHello(ReceiveUntil(quick, EndsInHello)));
  }
  for (int sock : slow) {
    Send(sock, "dy");
    EXPECT_TRUE(ReceiveUntil(sock, [](const std::string& s) {
                  return s.ends_with("body");
                }).ends_with("body"));
  }
}

class ShortKeepAliveTest : public HttpServerTest {
 protected:
  int KeepAliveSeconds() const override { return 1; }
};

TEST_F(ShortKeepAliveTest, AConnectionIdleForTheKeepAliveTimeIsClosed) {
  int idle = Connect();
  int busy = Connect();
  Send(idle, kHello);
  ReceiveUntil(idle, EndsInHello);
  // `busy` keeps asking, every 300 ms, for longer than the keep-alive time; `idle` does not.
  auto start = Clock::now();
  while (Clock::now() - start < std::chrono::milliseconds(3000)) {
    Send(busy, kHello);
    ASSERT_TRUE(EndsInHello(ReceiveUntil(busy, EndsInHello)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  char byte = 0;
  EXPECT_EQ(::recv(idle, &byte, 1, MSG_DONTWAIT), 0) << "the idle connection is still open";
  Send(busy, kHello);
  EXPECT_TRUE(EndsInHello(ReceiveUntil(busy, EndsInHello)));
}

TEST_F(ShortKeepAliveTest, ARequestWaitingForAWorkerIsAnsweredThoughItsConnectionWasIdle) {
  // A kept-alive connection quiet for longer than the keep-alive time sends its next request
  // while every worker is busy. The request waits on the socket, and the connection is no
  // longer idle: it must be answered, not closed (a game drops a report that fails).
  int late = Connect();
  Send(late, kHello);
  ReceiveUntil(late, EndsInHello);
  std::vector<int> slow;  // each holds a worker while it waits for the rest of its request
  for (size_t i = 0; i < kWorkers; ++i) {
    slow.push_back(Connect());
    Send(slow.back(), "POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 4\r\n\r\nbo");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Send(late, kHello);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int sock : slow) {
    Send(sock, "dy");
    ReceiveUntil(sock, [](const std::string& s) { return s.ends_with("body"); });
  }
  EXPECT_TRUE(EndsInHello(ReceiveUntil(late, EndsInHello))) << "the waiting request was dropped";
}

}  // namespace
}  // namespace tw::server::testing
