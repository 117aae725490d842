// A small HTTP server on 127.0.0.1 for tests: it answers GET requests from a table of paths
// (status, extra header lines, body) and 404 for any other path, one connection at a time, until
// it is destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillary::testing {

// The constructor binds the socket and then starts a thread that runs Serve until the destructor
// stops it. The test thread and the server thread share FRequests under FLock. FAnswers needs no
// lock, because nothing changes it once the thread runs.
class HttpTestServer {
 public:
  struct Answer {
    int Status = 200;
    std::string Headers;  // extra header lines, each ending in \r\n
    std::string Body;
  };

  explicit HttpTestServer(std::map<std::string, Answer> aAnswers) : FAnswers(std::move(aAnswers)) {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then writes back into addr, so
    // servers running side by side do not collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(FSocket, 8) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("bind failed");
    FPort = ntohs(addr.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~HttpTestServer() {
    // Set before the shutdown, which wakes a blocked accept4 with an error: Serve must then find
    // the flag set, or it would go on calling accept4. The join also waits for a connection still
    // being answered.
    FStop = true;
    ::shutdown(FSocket, SHUT_RDWR);
    ::close(FSocket);
    FThread.join();
  }

  std::string Url(const std::string& aPath) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + aPath;
  }
  // The request heads received so far.
  std::vector<std::string> Requests() {
    std::lock_guard lock(FLock);
    return FRequests;
  }

 private:
  void Serve() {
    while (!FStop) {
      int client = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (FStop) return;
        continue;
      }
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard lock(FLock);
        // Recorded before the reply goes out, so a client that has its answer finds its request in
        // Requests(). A connection closed without data leaves an empty head.
        FRequests.push_back(head);
      }
      std::string path;
      std::size_t sp = head.find(' ');
      // For "GET /a HTTP/1.1" sp is 3 and the next space is at 6, so substr(4, 2) gives "/a". A
      // query string stays part of the path, and the method is not looked at.
      if (sp != std::string::npos) path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
      auto it = FAnswers.find(path);
      Answer answer = it != FAnswers.end() ? it->second : Answer{404, "", "not found"};
      std::string reply = "HTTP/1.1 " + std::to_string(answer.Status) +
                          " X\r\nContent-Length: " + std::to_string(answer.Body.size()) +
                          "\r\nConnection: close\r\n" + answer.Headers + "\r\n" + answer.Body;
      std::size_t sent = 0;
      while (sent < reply.size()) {
        // MSG_NOSIGNAL makes a client that has hung up an error here instead of a SIGPIPE that
        // would end the test process. A send may take only part of the reply, hence the loop.
        ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(client);
    }
  }

  std::map<std::string, Answer> FAnswers;
  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  std::mutex FLock;
  std::vector<std::string> FRequests;
};

}  // namespace quillary::testing
