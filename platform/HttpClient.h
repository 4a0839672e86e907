// One blocking HTTP transfer on libcurl, for the engine's request objects that run it on a
// worker thread. Only http and https are spoken, redirects stay on them (an https transfer on
// https), and stalled connections time out, so a bad server can neither hang the worker nor send
// it elsewhere.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform
{

struct HttpRequest {
    std::string url;
    std::string userAgent;
    std::vector<std::string> headers; // "Name: value"
    bool bPost = false;
    const void* body = nullptr;
    size_t bodySize = 0;
    // A file of certificates to trust for https instead of the system's store (empty: the store).
    std::string caFile;
    // When set and it turns true, the transfer ends soon (stage STOPPED), even while it waits for
    // a server that sends nothing.
    const std::atomic<bool>* stop = nullptr;
};

struct HttpResult {
    // Where the transfer stopped.
    enum Stage { DONE, SESSION, CONNECT, OPEN, SEND, STATUS, READ, STOPPED };
    Stage stage = DONE;
    long errorCode = 0; // libcurl's result code
    long status = 0;    // HTTP status, 0 when no response came
    std::string errorText;
};

// Calls `onData` with each piece of a 2xx reply body as it arrives; returning false from it
// stops the transfer with stage STOPPED. A status outside 200 to 299 ends with stage STATUS
// before any body is delivered.
HttpResult httpTransfer(const HttpRequest& request, const std::function<bool(const char*, size_t)>& onData);

} // namespace platform
