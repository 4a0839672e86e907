// HTTP requests on worker threads.
#include "engine/core/system/HttpFormPost.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/PlatformUtils.h"
#include "platform/HttpClient.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// This must stay CR LF, two hyphens and then BOUNDARY exactly: the request header announces
// BOUNDARY, and a multipart reader looks for it in the body with those two hyphens in front.
// Change both together, or the server finds no parts.
constexpr const char* DELIMITER = "\r\n-----------------------------7d33992b80330";
constexpr const char* BOUNDARY = "---------------------------7d33992b80330";

void appendText(MemoryBlock& block, const std::string& text)
{
    block.append(text.data(), static_cast<int32_t>(text.size()));
}

// Every started request, for stopRunning; entries of finished ones are dropped as new ones start.
std::mutex startedMutex;
std::vector<std::weak_ptr<HttpFormPost>> started;

void noteStarted(const std::shared_ptr<HttpFormPost>& request)
{
    std::lock_guard<std::mutex> lock(startedMutex);
    // Pruning before the push keeps the list at about the number of requests in flight. An expired
    // pointer means that owner and worker have both let go.
    std::erase_if(started, [](const std::weak_ptr<HttpFormPost>& w) {
        auto p = w.lock();
        return !p || p->state.load(std::memory_order_acquire) != HttpFormPost::RUNNING;
    });
    started.push_back(request);
}
} // namespace

std::shared_ptr<HttpFormPost> HttpFormPost::create(const UString& serverName, const UString& objectPath)
{
    return std::make_shared<HttpFormPost>(serverName, objectPath);
}

HttpFormPost::HttpFormPost(const UString& serverName, const UString& objectPath)
    : serverName(serverName), objectPath(objectPath)
{
}

void HttpFormPost::addField(const void* bytes, int32_t length, const UString& fieldName, const UString& fileName)
{
    std::string head = DELIMITER;
    head += "\r\nContent-Disposition: form-data; name=\"" + wideToUtf8(fieldName) + "\"";
    // With a file name the part is sent as a file of raw bytes; without one it is a plain form
    // value and carries no type line.
    if (!fileName.empty())
        head += "; filename=\"" + wideToUtf8(fileName) + "\"\r\nContent-Type: application/octet-stream";
    head += "\r\n\r\n";
    appendText(body, head);
    body.append(bytes, length);
}

void HttpFormPost::addStandardFields()
{
    char platform[256], gameName[32], gameVersion[16], gamePatch[256];
    copyToUtf8Field256(platform, getPlatformName());
    copyToUtf8Field32(gameName, getGameName());
    copyToUtf8Field16(gameVersion, GAME_VERSION);
    copyToUtf8Field256(gamePatch, GAME_PATCH);
    // strlen sends just the text and leaves out the rest of the fixed buffer, so each buffer has
    // to be terminated by then.
    addField(platform, static_cast<int32_t>(std::strlen(platform)), u"platform", u"");
    addField(gameName, static_cast<int32_t>(std::strlen(gameName)), u"gameName", u"");
    addField(gameVersion, static_cast<int32_t>(std::strlen(gameVersion)), u"gameVersion", u"");
    addField(gamePatch, static_cast<int32_t>(std::strlen(gamePatch)), u"gamePatch", u"");
}

void HttpFormPost::start()
{
    // For an object that no shared pointer holds, this yields null where shared_from_this would
    // throw, so the mistake reaches the assertion below.
    std::shared_ptr<HttpFormPost> self = weak_from_this().lock();
    ZEQ_ASSERT(self != nullptr);
    // The closing delimiter ends the form, so fields must be added before this call, and a second
    // start would append another one. An empty body stays empty, which is what makes run() send a
    // GET.
    if (body.size > 0) appendText(body, std::string(DELIMITER) + "--\r\n");
    // RUNNING comes before the listing, because another request's start drops entries in any other
    // state, and before the thread, because a quick worker's final state would otherwise be
    // overwritten.
    state.store(RUNNING, std::memory_order_release);
    noteStarted(self);
    try {
        // The lambda's own copy of the pointer keeps the object alive until run() returns, even if
        // the owner has dropped it.
        std::thread([self] { self->run(); }).detach();
    } catch (const std::system_error& e) {
        errorText = formatString(u"Thread creation failed (error %08x)", static_cast<unsigned>(e.code().value()));
        // No worker exists here to report the end, so this thread does it, with the text written
        // before the state that announces it.
        state.store(FAILED, std::memory_order_release);
    }
}

bool HttpFormPost::stopRunning(double seconds)
{
    // Strong pointers are collected so that the lock can be released before the wait; otherwise a
    // request starting meanwhile would block for all of it.
    std::vector<std::shared_ptr<HttpFormPost>> running;
    {
        std::lock_guard<std::mutex> lock(startedMutex);
        for (const std::weak_ptr<HttpFormPost>& w : started)
            if (auto p = w.lock(); p && p->state.load(std::memory_order_acquire) == RUNNING) running.push_back(p);
        started.clear();
    }
    for (const auto& p : running)
        p->bStop.store(true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        bool bAny = false;
        for (const auto& p : running)
            bAny = bAny || p->state.load(std::memory_order_acquire) == RUNNING;
        if (!bAny) return true;
        // The states are checked before the deadline, so a wait of 0 seconds still looks once and
        // returns true if the workers have already ended.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void HttpFormPost::run()
{
    platform::HttpRequest request;
    // A server named with its scheme ("https://host") keeps it; https checks the certificate.
    const std::string server = wideToUtf8(serverName);
    request.url = (server.find("://") == std::string::npos ? "http://" + server : server) + wideToUtf8(objectPath);
    request.userAgent = wideToUtf8(getGameName());
    request.headers = {"Accept: */*", std::string("Content-Type: multipart/form-data; boundary=") + BOUNDARY,
                       "Pragma: no-cache"};
    request.bPost = body.size > 0;
    // The request points into this object's body, so the body must not change while the transfer
    // runs.
    request.body = body.data;
    request.bodySize = static_cast<size_t>(body.size);
    request.caFile = caFile;
    request.stop = &bStop;

    bool bTooLarge = false;
    platform::HttpResult result = platform::httpTransfer(request, [&](const char* data, size_t n) {
        // Comparing with the space left avoids a sum that could overflow. With a limit of 1048576
        // and 1048000 bytes held, a chunk of 576 is taken and one of 577 ends the transfer.
        if (n > static_cast<size_t>(maxReplySize - reply.size)) {
            bTooLarge = true;
            return false;
        }
        reply.append(data, static_cast<int32_t>(n));
        return true;
    });

    auto code = static_cast<unsigned>(result.errorCode);
    switch (result.stage) {
    case platform::HttpResult::DONE:
        break;
    case platform::HttpResult::SESSION:
        errorText = formatString(u"Could not open internet session (error %08x)", code);
        break;
    case platform::HttpResult::CONNECT:
        errorText = formatString(u"Could not connect (error %08x)", code);
        break;
    case platform::HttpResult::OPEN:
        errorText = formatString(u"Could not open request (error %08x)", code);
        break;
    case platform::HttpResult::SEND:
        errorText = formatString(u"Could not send request (error %08x)", code);
        break;
    case platform::HttpResult::STATUS:
        errorText = formatString(u"Failed with HTTP status code %d", static_cast<int>(result.status));
        break;
    case platform::HttpResult::READ:
        errorText = formatString(u"Could not read reply (error %08x)", code);
        break;
    case platform::HttpResult::STOPPED:
        // A refused chunk and a stop request both arrive as STOPPED; the size is tested first, so
        // it is the reason given when both apply.
        if (bTooLarge)
            errorText = formatString(u"Reply too large (more than %d bytes)", maxReplySize);
        else if (bStop.load(std::memory_order_acquire))
            errorText = u"Stopped";
        else
            errorText = formatString(u"Could not read reply (error %08x)", code);
        break;
    }
    // Part of a reply may have arrived before the failure. It is removed before the state is
    // stored, since the owner may read the reply from then on.
    if (result.stage != platform::HttpResult::DONE) reply.clear();
    state.store(result.stage == platform::HttpResult::DONE ? DONE : FAILED, std::memory_order_release);
}
