// HTTP requests against a small server on 127.0.0.1 run by the test: exact form bodies and
// headers, status failures, whole replies, the reply cap, broken replies and early owners.
#include "engine/core/system/HttpFormPost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Serves one connection at a time; answers by the request path and keeps each raw request.
class LocalServer
{
public:
    LocalServer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The port stays 0, so the system picks a free one; getsockname below reads back which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 8);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Started last, when the socket listens and all members are initialised, including those
        // declared after worker.
        worker = std::thread([this] { serve(); });
    }
    ~LocalServer()
    {
        // The flag is set first, then shutdown wakes a worker blocked in accept, which close alone
        // need not do. The join must come before the members go, since the worker uses them and a
        // thread destroyed unjoined ends the program.
        bStop = true;
        shutdown(listener, SHUT_RDWR);
        close(listener);
        worker.join();
    }
    UString host() const { return W("127.0.0.1:" + std::to_string(port)); }
    std::string lastRequest()
    {
        // Returns a copy made under the lock, because the worker may replace the string at any
        // time.
        std::lock_guard<std::mutex> lock(mutex);
        return request;
    }
    int served() const { return connections; }

private:
    void serve()
    {
        while (!bStop) {
            int client = accept(listener, nullptr, nullptr);
            if (client < 0) return;
            std::string raw = readRequest(client);
            {
                // Stored before the answer is sent, so a test that has its reply finds the
                // matching request in lastRequest().
                std::lock_guard<std::mutex> lock(mutex);
                request = raw;
            }
            answer(client, raw);
            close(client);
            // Counted after the close. A client can have its whole reply slightly earlier, so
            // tests poll served() instead of reading it once.
            ++connections;
        }
    }

    static std::string readRequest(int client)
    {
        std::string raw;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        size_t wanted = 0;
        // Reads until the blank line and then as many bytes as Content-Length names: with the
        // blank line at 100 and a length of 50 it stops at 154. Without that header no body is
        // awaited. The whole request has to be taken in, because closing a socket with unread
        // bytes can reset the connection and lose the reply.
        while (headerEnd == std::string::npos || raw.size() < headerEnd + 4 + wanted) {
            ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            raw.append(buffer, static_cast<size_t>(n));
            if (headerEnd == std::string::npos && (headerEnd = raw.find("\r\n\r\n")) != std::string::npos) {
                // The header name with its colon and blank is 16 characters, and stoul stops at
                // the line end. A match behind headerEnd would be body text and is ignored.
                size_t at = raw.find("Content-Length: ");
                if (at != std::string::npos && at < headerEnd) wanted = std::stoul(raw.substr(at + 16));
            }
        }
        return raw;
    }

    static bool sendAll(int client, const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed connection into an error return; otherwise SIGPIPE would end the test
            // program.
            ssize_t n = send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    static void answer(int client, const std::string& raw)
    {
        // The path is the second word of the request line: "GET /big HTTP/1.1" gives "/big". An
        // empty request gives an empty path and gets the plain "hello" reply.
        std::string path = raw.substr(raw.find(' ') + 1);
        path = path.substr(0, path.find(' '));
        if (path == "/missing") {
            sendAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        } else if (path == "/big") {
            // The repeating alphabet ties each byte to its offset. The pieces are 4095, 4095 and
            // 1810 bytes, and since 4095 % 26 is 13, a lost or doubled piece shifts the letters
            // behind it.
            std::string body(10000, 'x');
            for (size_t i = 0; i < body.size(); ++i)
                body[i] = static_cast<char>('a' + i % 26);
            // Sent in pieces, as a slow server would.
            sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\nConnection: close\r\n\r\n");
            for (size_t at = 0; at < body.size(); at += 4095) {
                sendAll(client, body.substr(at, 4095));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } else if (path == "/endless") {
            // Without a Content-Length the body lasts until the connection closes, so the client
            // has to stop by itself. Its close makes sendAll return false, which ends the loop
            // below.
            sendAll(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            std::string chunk(65536, 'z');
            while (sendAll(client, chunk)) {
            }
        } else if (path == "/truncated") {
            // Announces 1000 bytes and sends ten; serve() then closes the connection, so the
            // client sees the reply break off.
            sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly ten b");
        } else {
            sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
        }
    }

    int listener = -1;
    int port = 0;
    std::thread worker;
    std::atomic<bool> bStop{false};
    std::atomic<int> connections{0};
    // Guards request, which both threads use; bStop and connections are atomic and need no lock.
    std::mutex mutex;
    std::string request;
};

// Polls the way the owner does each frame, with a generous deadline.
int32_t finish(HttpFormPost& post)
{
    int32_t state = -1;
    bool ended = testsupport::waitUntil([&] {
        // The acquire load pairs with the worker's publishing of the state: after seeing an end
        // state the test may read reply and errorText, which are not atomic.
        state = post.state.load(std::memory_order_acquire);
        return state == HttpFormPost::FAILED || state == HttpFormPost::DONE;
    });
    return ended ? state : -1;
}

std::string replyText(const HttpFormPost& post)
{
    // Without a reply data may be null, which must not reach the string constructor. The size
    // counts, not a terminator, so zero bytes survive.
    return post.reply.data ? std::string(reinterpret_cast<const char*>(post.reply.data), post.reply.size) : "";
}

// The line break belongs to the delimiter, so even the first part begins with one. It has two
// dashes more than the boundary named in the Content-Type header, as multipart bodies require.
const std::string DELIMITER = "\r\n-----------------------------7d33992b80330";
} // namespace

TEST(HttpFormPostTest, OneFieldPostHasTheExactBodyAndHeaders)
{
    LocalServer server;
    auto post = HttpFormPost::create(server.host(), u"/kz4/nettest.php");
    post->addField("x", 1, u"id", u"");
    // Before start() the body holds the part alone; the closing delimiter with its "--" appears
    // only in the bytes sent, compared below.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(post->body.data), post->body.size),
              DELIMITER + "\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\nx");
    post->start();
    ASSERT_EQ(finish(*post), HttpFormPost::DONE) << N(post->errorText);
    EXPECT_EQ(replyText(*post), "hello");
    EXPECT_TRUE(post->errorText.empty());

    std::string raw = server.lastRequest();
    std::string body = raw.substr(raw.find("\r\n\r\n") + 4);
    EXPECT_EQ(body, DELIMITER + "\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\nx" + DELIMITER + "--\r\n");
    // rfind with position 0 can match only at the start, so this checks the very first line.
    EXPECT_EQ(raw.rfind("POST /kz4/nettest.php HTTP/1.1\r\n", 0), 0u) << raw;
    for (const char* header :
         {"\r\nUser-Agent: KZ5\r\n", "\r\nAccept: */*\r\n",
          "\r\nContent-Type: multipart/form-data; boundary=---------------------------7d33992b80330\r\n",
          "\r\nPragma: no-cache\r\n"})
        EXPECT_NE(raw.find(header), std::string::npos) << header << "\n" << raw;
    // The announced length must include the closing delimiter, or the server would stop reading
    // too early.
    EXPECT_NE(raw.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << raw;
    // LocalServer never sends "100 Continue", so a client that asked for it would hold its body
    // back and wait.
    EXPECT_EQ(raw.find("Expect:"), std::string::npos) << raw;
}

TEST(HttpFormPostTest, StandardFieldsAndFileParts)
{
    // Never started, so it needs neither a server nor shared ownership; only the body it builds is
    // looked at.
    HttpFormPost post(u"example.invalid", u"/kz4/betacommentupload.php");
    post.addStandardFields();
    // The data begins with a zero byte, so it has to be copied by its length; as a C string it
    // would be empty.
    post.addField("\x00\x01", 2, u"screenshot", u"shot.jpg");
    std::string body(reinterpret_cast<const char*>(post.body.data), post.body.size);
    auto part = [](const std::string& name, const std::string& value) {
        return DELIMITER + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
    };
    // Parts stand in the order they were added. The one with a file name also gets a Content-Type
    // line, which the plain fields lack.
    EXPECT_EQ(body, part("platform", "WIN") + part("gameName", "KZ5") + part("gameVersion", "0.01BETA") +
                        part("gamePatch", "a") + DELIMITER +
                        "\r\nContent-Disposition: form-data; name=\"screenshot\"; filename=\"shot.jpg\"\r\n"
                        "Content-Type: application/octet-stream\r\n\r\n" +
                        std::string("\x00\x01", 2));
}

TEST(HttpFormPostTest, WithoutFieldsItIsAGetWithoutBody)
{
    LocalServer server;
    auto post = HttpFormPost::create(server.host(), u"/kz4/onlinehelp.php");
    post->start();
    ASSERT_EQ(finish(*post), HttpFormPost::DONE) << N(post->errorText);
    // Still empty after the run: no closing delimiter is added when there are no parts.
    EXPECT_EQ(post->body.size, 0);
    std::string raw = server.lastRequest();
    EXPECT_EQ(raw.rfind("GET /kz4/onlinehelp.php HTTP/1.1\r\n", 0), 0u) << raw;
    EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4), "");
}

TEST(HttpFormPostTest, RepliesAndFailuresEndInTheRightState)
{
    LocalServer server;
    // Failures must leave no reply bytes, even where some arrived: the 404 has a body and
    // "/endless" passes the cap of 1048576 bytes, which is 16 of its chunks.
    struct Row {
        const char* path;
        int32_t state;
        std::string error;
        size_t replySize;
    } rows[] = {
        {"/big", HttpFormPost::DONE, "", 10000},
        {"/missing", HttpFormPost::FAILED, "Failed with HTTP status code 404", 0},
        {"/endless", HttpFormPost::FAILED, "Reply too large (more than 1048576 bytes)", 0},
        {"/truncated", HttpFormPost::FAILED, "Could not read reply (error 00000012)", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        auto post = HttpFormPost::create(server.host(), W(row.path));
        // With fields these are POST requests, so the server also has to read a body before it
        // answers.
        post->addStandardFields();
        post->start();
        ASSERT_EQ(finish(*post), row.state);
        EXPECT_EQ(N(post->errorText), row.error);
        EXPECT_EQ(static_cast<size_t>(post->reply.size), row.replySize);
        // The ends of the text are compared with the pattern of "/big": offsets 9998 and 9999
        // leave 14 and 15 modulo 26, so the last two letters are "op".
        if (row.replySize == 10000) {
            std::string text = replyText(*post);
            EXPECT_EQ(text.substr(0, 3), "abc");
            EXPECT_EQ(text.substr(9998), std::string(1, static_cast<char>('a' + 9998 % 26)) +
                                             std::string(1, static_cast<char>('a' + 9999 % 26)));
        }
    }
}

TEST(HttpFormPostTest, ServerMayBeNamedWithItsScheme)
{
    LocalServer server;
    const std::string host = N(server.host());
    auto plain = HttpFormPost::create(W("http://" + host), u"/kz4/nettest.php");
    plain->start();
    ASSERT_EQ(finish(*plain), HttpFormPost::DONE) << N(plain->errorText);
    // The scheme must not leak into the request line, which holds the path alone.
    EXPECT_EQ(server.lastRequest().rfind("GET /kz4/nettest.php HTTP/1.1\r\n", 0), 0u);
}

TEST(HttpFormPostTest, UnreachableServerFailsToConnect)
{
    int port;
    {
        // A port that was just free and has no listener now.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        // Binding to port 0 reserves a free port and getsockname tells its number. The socket
        // never listens and is closed again, so a connection to it is refused.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        close(s);
    }
    auto post = HttpFormPost::create(W("127.0.0.1:" + std::to_string(port)), u"/x");
    post->start();
    ASSERT_EQ(finish(*post), HttpFormPost::FAILED);
    EXPECT_EQ(post->errorText, u"Could not connect (error 00000007)");
}

TEST(HttpFormPostTest, OwnerMayLetGoWhileTheRequestRuns)
{
    LocalServer server;
    // A weak pointer watches the request without keeping it alive. When the block ends, the test
    // owns nothing any more.
    std::weak_ptr<HttpFormPost> request;
    {
        auto post = HttpFormPost::create(server.host(), u"/big");
        post->addStandardFields();
        post->start();
        request = post;
    }
    // The worker keeps the request alive until it is done, and lets go of it as its last step.
    EXPECT_TRUE(testsupport::waitUntil([&] { return server.served() >= 1; }));
    // Polled, because the worker may still be finishing when the server has already counted the
    // connection.
    EXPECT_TRUE(testsupport::waitUntil([&] { return request.expired(); }));
    EXPECT_EQ(server.served(), 1);
}

TEST(HttpFormPostTest, StartNeedsSharedOwnership)
{
    // On the stack no shared_ptr owns the object, so a worker could not keep it alive. The
    // assertion must come before the state changes.
    HttpFormPost post(u"127.0.0.1:1", u"/x");
    EXPECT_FATAL(post.start(), "Assertion failed.");
    EXPECT_EQ(post.state.load(), HttpFormPost::NOT_STARTED);
}

namespace http_form_post_stop_test
{

// A listener the kernel completes connections for, which never reads nor answers.
struct SilentServer {
    SilentServer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The backlog has room for both connections of the test, though nobody accepts them.
        listen(listener, 8);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(listener); }
    int listener = -1;
    int port = 0;
};

TEST(HttpFormPostTest, QuittingStopsARequestToAServerThatNeverAnswersWithinTheWait)
{
    SilentServer server;
    // watched follows the request whose owner let go, kept owns the other; stopping has to reach
    // both.
    std::weak_ptr<HttpFormPost> watched;
    std::vector<std::shared_ptr<HttpFormPost>> kept;
    for (int i = 0; i < 2; ++i) {
        auto post = HttpFormPost::create(W("127.0.0.1:" + std::to_string(server.port)), u"/kz4/betacommentupload.php");
        post->addStandardFields();
        post->start();
        // One owner lets go at once, as a closed dialog does; the other keeps its request.
        if (i == 0)
            watched = post;
        else
            kept.push_back(post);
    }
    // Gives both requests time to connect and send, so that they are waiting for a reply when the
    // stop comes. The check below makes sure the kept one has not ended by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(kept[0]->state.load(), HttpFormPost::RUNNING);
    const auto began = std::chrono::steady_clock::now();
    // The argument is the longest wait in seconds, and true means that the requests ended within
    // it.
    EXPECT_TRUE(HttpFormPost::stopRunning(5.0));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    // A stopped request ends as FAILED like other failures, so an owner that polls the state needs
    // no extra case; only the text differs.
    EXPECT_EQ(kept[0]->state.load(), HttpFormPost::FAILED);
    EXPECT_EQ(kept[0]->errorText, u"Stopped");
    EXPECT_TRUE(testsupport::waitUntil([&] { return watched.expired(); }));
    // Nothing left to stop.
    EXPECT_TRUE(HttpFormPost::stopRunning(0.0));
}

} // namespace http_form_post_stop_test
