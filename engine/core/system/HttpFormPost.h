// One HTTP request to the maker's web server: a GET, or a POST of a multipart form, run on a
// worker thread of its own. The owner polls `state` each frame (0 not started, 1 running,
// 2 failed with `errorText`, 3 done with `reply`). The object is shared by its owner and its
// worker, so the owner may drop it at any time; the worker lets go when it is done. A worker
// touches nothing but its own object, and the program stops the ones still running when it quits
// (stopRunning), so none outlives the program's shut-down by more than a bounded wait.
//
// Body, one part per field, closed by start():
//   "\r\n" "-----------------------------7d33992b80330" "\r\n"
//   "Content-Disposition: form-data; name=\"<name>\""
//   [ "; filename=\"<file>\"" "\r\n" "Content-Type: application/octet-stream" ]
//   "\r\n\r\n" <field bytes>
//   ... "\r\n" "-----------------------------7d33992b80330--" "\r\n"
#pragma once

#include "engine/core/files/MemoryBlock.h"
#include "engine/core/text/UString.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class HttpFormPost : public std::enable_shared_from_this<HttpFormPost>
{
public:
    enum State { NOT_STARTED = 0, RUNNING = 1, FAILED = 2, DONE = 3 };
    // A reply larger than this fails (state 2) instead of growing without end.
    static constexpr int32_t MAX_REPLY_SIZE = 1 << 20;

    // The server is "host[:port]" for plain HTTP, or named with its scheme ("https://host"), in
    // which case an https server must show a certificate trusted for that name.
    static std::shared_ptr<HttpFormPost> create(const UString& serverName, const UString& objectPath);
    // Use create(): start() needs the object to be held by a shared pointer.
    HttpFormPost(const UString& serverName, const UString& objectPath);

    void addField(const void* bytes, int32_t length, const UString& fieldName, const UString& fileName);
    // platform, gameName, gameVersion and gamePatch, each cut to its fixed field size.
    void addStandardFields();
    void start();

    // Asks every request still running to stop and waits up to `seconds` for their workers to
    // end. True when none is left running.
    static bool stopRunning(double seconds);

    UString errorText;
    MemoryBlock reply;
    // Written last by the worker (release), so a reader that sees 2 or 3 sees the reply.
    std::atomic<int32_t> state{NOT_STARTED};
    UString serverName;
    UString objectPath;
    MemoryBlock body; // empty for a GET
    int32_t maxReplySize = MAX_REPLY_SIZE;
    // A file of certificates to trust for https instead of the system's store (empty: the store).
    std::string caFile;
    // Set by stopRunning; the worker then ends with "Stopped".
    std::atomic<bool> bStop{false};

private:
    void run();
};
