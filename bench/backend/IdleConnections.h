#pragma once
// Many keep-alive connections that have made one request and then sit idle, as phones do
// between calls: the load a server must carry without making anyone else wait.

#include <cstddef>
#include <string>
#include <vector>

namespace backend {

class IdleConnections {
  public:
    IdleConnections() = default;
    IdleConnections(const IdleConnections&) = delete;
    IdleConnections& operator=(const IdleConnections&) = delete;
    ~IdleConnections();

    // Opens `count` connections to 127.0.0.1:port, each sending one GET /healthz and reading
    // its answer; the error when one failed.
    std::string Open(int port, std::size_t count);
    // How many of them the server still holds open (a closed one reads as end-of-file).
    std::size_t StillOpen() const;
    // Closes them with a reset, so no client port is left in TIME_WAIT for the next run.
    void Close();
    std::size_t Count() const { return fds_.size(); }

  private:
    std::vector<int> fds_;
};

// Raises this process's soft descriptor limit to at least `wanted` (up to the hard limit);
// the limit it has afterwards.
std::size_t RaiseDescriptorLimit(std::size_t wanted);

}  // namespace backend
