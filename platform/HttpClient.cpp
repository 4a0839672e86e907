// HTTP transfers through libcurl's easy interface.
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace platform
{

namespace
{

struct Transfer {
    CURL* curl = nullptr;
    const std::function<bool(const char*, size_t)>* onData = nullptr;
    long status = 0;
    bool bBadStatus = false;
    bool bStopped = false;
    const std::atomic<bool>* stop = nullptr;
};

size_t receive(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->status == 0) curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &t->status);
    if (t->status < 200 || t->status > 299) {
        t->bBadStatus = true;
        return 0; // no body of a failed request is kept
    }
    if (!(*t->onData)(data, n)) {
        t->bStopped = true;
        return 0;
    }
    return n;
}

// Called by curl several times a second, also while nothing arrives.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->stop && t->stop->load(std::memory_order_acquire)) {
        t->bStopped = true;
        return 1;
    }
    return 0;
}

HttpResult::Stage stageOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return HttpResult::DONE;
    case CURLE_FAILED_INIT:
        return HttpResult::SESSION;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return HttpResult::CONNECT;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_BAD_FUNCTION_ARGUMENT:
        return HttpResult::OPEN;
    default:
        return HttpResult::SEND;
    }
}

// A transfer that began on https never falls back to plain http through a redirect, which would
// send its request, and whatever the reply carries, unprotected.
const char* redirectProtocolsFor(const std::string& url)
{
    const char* secure = "https://";
    if (url.size() < 8) return "http,https";
    for (size_t i = 0; i < 8; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != secure[i]) return "http,https";
    return "https";
}

} // namespace

HttpResult httpTransfer(const HttpRequest& request, const std::function<bool(const char*, size_t)>& onData)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpResult result;
    Transfer t;
    t.onData = &onData;
    t.stop = request.stop;
    t.curl = curl_easy_init();
    if (!t.curl) {
        result.stage = HttpResult::SESSION;
        result.errorCode = CURLE_FAILED_INIT;
        result.errorText = "no transfer handle";
        return result;
    }
    char message[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers)
        headers = curl_slist_append(headers, h.c_str());
    // curl would otherwise hold back a large body for a 100-continue answer.
    headers = curl_slist_append(headers, "Expect:");

    CURL* c = t.curl;
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocolsFor(request.url));
    // An https server must show a certificate that the system trusts for its name.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    // A server that sends nothing for 30 s ends the request instead of holding the worker.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 30L);
    // Loopback requests never go through a proxy from the environment.
    std::string noProxy = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* v = std::getenv(name); v && *v) noProxy += std::string(",") + v;
    curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (request.stop) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    if (request.bPost) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodySize));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = curl_easy_perform(c);
    if (t.status == 0) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.status);
    result.status = t.status;
    result.errorCode = code;
    result.errorText = message[0] ? message : curl_easy_strerror(code);
    if (t.bBadStatus || (code == CURLE_OK && (t.status < 200 || t.status > 299))) {
        result.stage = HttpResult::STATUS;
    } else if (t.bStopped) {
        result.stage = HttpResult::STOPPED;
    } else if (code == CURLE_OK) {
        result.stage = HttpResult::DONE;
        result.errorText.clear();
    } else if (t.status >= 200 && t.status <= 299) {
        // The answer had begun: the failure is one of reading the reply.
        result.stage = HttpResult::READ;
    } else {
        result.stage = stageOf(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return result;
}

} // namespace platform
