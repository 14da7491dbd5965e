#pragma once
// How the client reaches the backend. Programs apply their command-line flags over
// FromEnvironment(), so a flag wins over a ZEPHURRA_... variable, which wins over the default.

#include <chrono>
#include <cstddef>
#include <string>

namespace backend {

struct ClientSettings {
    // ZEPHURRA_BACKEND_URL: scheme, host, optional port and path prefix ("http://host:8080/game").
    std::string baseUrl = "http://127.0.0.1:8080";
    // ZEPHURRA_BACKEND_TITLE_ID: sent with the device login when the request names none.
    std::string titleId = "zephurra";
    // ZEPHURRA_BACKEND_WORKERS: requests in flight at once; each worker keeps one connection.
    std::size_t workerThreads = 2;
    std::chrono::milliseconds connectTimeout{5000};
    // ZEPHURRA_BACKEND_TIMEOUT_MS: the longest wait for the answer once connected.
    std::chrono::milliseconds requestTimeout{10000};

    // defaults (or the built-in ones) with every variable that is set and well-formed applied
    // over them.
    static ClientSettings FromEnvironment();
    static ClientSettings FromEnvironment(ClientSettings defaults);
};

}  // namespace backend
