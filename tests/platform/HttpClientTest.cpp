// HTTPS transfers check the server's certificate and name: a TLS server run by the test (the
// system's openssl tool with a certificate made for "localhost") is refused unless its certificate
// is trusted, and refused by address even then, since the certificate does not name the address.
// Its redirects may lead to other https pages but never down to plain http.
#include "platform/HttpClient.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;

// The port in the address stays 0, so bind lets the system choose one and getsockname tells which.
// The socket is closed again so that openssl can bind the same number.
int freePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// openssl's test server with a fresh self-signed certificate for "localhost": a status page, or
// with `bServeFiles` the whole replies written into files of its folder, one file a path.
struct TlsServer {
    // Makes the certificate, picks a port, starts openssl as a child process and waits until it
    // listens. If a step fails, bReady stays false and the tests skip themselves.
    explicit TlsServer(bool bServeFiles = false)
    {
        dir = testsupport::makeTempDir("https-server");
        // The command goes through the shell, hence the quoted paths. The key is left without a
        // passphrase (-nodes), so the server can start without asking for one.
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                                 "-addext subjectAltName=DNS:localhost -keyout '" +
                                 (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() +
                                 "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        port = freePort();
        pid = fork();
        if (pid == 0) {
            const std::string out = (dir / "out.txt").string();
            freopen(out.c_str(), "w", stdout);
            // Opened for appending, since "w" would empty the file a second time. The parent reads
            // this file to learn when the server is up.
            freopen(out.c_str(), "a", stderr);
            const std::string accept = std::to_string(port);
            const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
            // With -HTTP the server looks up request paths from its working directory, so the
            // child moves there before exec.
            if (bServeFiles && chdir(dir.c_str()) != 0) _exit(127);
            execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key",
                   key.c_str(), bServeFiles ? "-HTTP" : "-www", static_cast<char*>(nullptr));
            // Reached only if openssl could not be started. _exit skips the exit handlers and
            // buffered output that the child copied from the test process.
            _exit(127);
        }
        // The server prints ACCEPT once it is listening. A request sent earlier could be refused
        // and look like a failed certificate check.
        bReady = testsupport::waitUntil(
            [&] { return testsupport::readBytes((dir / "out.txt").string()).find("ACCEPT") != std::string::npos; });
    }
    ~TlsServer()
    {
        // The guard matters because kill with −1 would signal every process the user may signal.
        // waitpid then collects the child so that no zombie remains.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    // Ends in a slash, so callers append a file name without one.
    std::string url(const std::string& host) const { return "https://" + host + ":" + std::to_string(port) + "/"; }
    // The file is sent as it stands, so the reply must bring its own status line, headers and
    // blank line.
    void serve(const std::string& path, const std::string& reply) const
    {
        FILE* f = std::fopen((dir / path).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(reply.data(), 1, reply.size(), f);
        std::fclose(f);
    }
    fs::path dir;
    int port = 0;
    pid_t pid = -1;
    bool bReady = false;
};

// Appends to the body and does not empty it first, so a caller that reuses the string has to clear
// it. The callback returns true to let the transfer go on.
platform::HttpResult fetch(const std::string& url, const std::string& caFile, std::string& body)
{
    platform::HttpRequest request;
    request.url = url;
    request.caFile = caFile;
    return platform::httpTransfer(request, [&](const char* data, size_t n) {
        body.append(data, n);
        return true;
    });
}

TEST(HttpClientTest, HttpsNeedsATrustedCertificateForTheNameAsked)
{
    TlsServer server;
    if (!server.bReady) GTEST_SKIP() << "no openssl tool to run a TLS server";
    const std::string trusted = (server.dir / "cert.pem").string();
    // Rows one and two differ only in the trusted file, rows two and three only in the host. Each
    // refusal thus has a single cause.
    struct Row {
        const char* name;
        std::string host;
        std::string caFile;
        bool bAccepted;
    } rows[] = {
        {"untrusted certificate", "localhost", "", false},
        {"trusted, by its name", "localhost", trusted, true},
        {"trusted, but not for this address", "127.0.0.1", trusted, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string body;
        platform::HttpResult result = fetch(server.url(row.host), row.caFile, body);
        if (row.bAccepted) {
            EXPECT_EQ(result.stage, platform::HttpResult::DONE) << result.errorText;
            EXPECT_EQ(result.status, 200);
            EXPECT_FALSE(body.empty());
        } else {
            // The refusal must come while connecting, before any byte of a reply reaches the
            // callback.
            EXPECT_EQ(result.stage, platform::HttpResult::CONNECT) << result.errorText;
            EXPECT_TRUE(body.empty());
        }
    }
}

// libcurl's result code for a protocol the transfer may not use.
constexpr long REFUSED_PROTOCOL = 1;

// A plain http port that only counts whether anything connected to it.
struct Listener {
    // Non-blocking, so that accept can report "nobody came" at once. The system completes
    // connections up to the backlog by itself, so a visit is still seen when asked about after the
    // transfer.
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(fd, 4);
    }
    ~Listener() { close(fd); }
    // Takes one waiting connection off the queue, so a second call reports on the next one and not
    // on the same visit.
    bool wasContacted() const
    {
        const int peer = accept(fd, nullptr, nullptr);
        if (peer < 0) return false;
        close(peer);
        return true;
    }
    int fd = -1;
    int port = 0;
};

TEST(HttpClientTest, HttpsRedirectsStayOnHttps)
{
    TlsServer server(true);
    if (!server.bReady) GTEST_SKIP() << "no openssl tool to run a TLS server";
    // A real open port, so a client that did follow the redirect would get through and be noticed.
    Listener plain;
    const std::string trusted = (server.dir / "cert.pem").string();
    // Left open after "Location: "; each use adds its target and the blank line that ends the
    // headers.
    const std::string moved = "HTTP/1.0 302 Found\r\nContent-Length: 0\r\nConnection: close\r\nLocation: ";
    server.serve("page", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\nsecure page");
    server.serve("to-https", moved + server.url("localhost") + "page\r\n\r\n");
    server.serve("to-http", moved + "http://localhost:" + std::to_string(plain.port) + "/page\r\n\r\n");

    std::string body;
    platform::HttpResult result = fetch(server.url("localhost") + "to-https", trusted, body);
    EXPECT_EQ(result.stage, platform::HttpResult::DONE) << result.errorText;
    EXPECT_EQ(body, "secure page");

    // Otherwise "secure page" from the first transfer would still be there and fail the check for
    // an empty body.
    body.clear();
    result = fetch(server.url("localhost") + "to-http", trusted, body);
    EXPECT_NE(result.stage, platform::HttpResult::DONE);
    // The code tells a refused protocol from an ordinary connection failure, and the listener
    // confirms that no connection was even tried.
    EXPECT_EQ(result.errorCode, REFUSED_PROTOCOL) << result.errorText;
    EXPECT_TRUE(body.empty());
    EXPECT_FALSE(plain.wasContacted());
}

} // namespace
