// The browser sign-in's loopback listener on real loopback sockets: the
// callback requests and their answers, the commands, cancelling, the bind
// retry and the poisoned slot.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "oauth/callback.h"
#include "oauth/commands.h"

namespace {

using namespace std::chrono_literals;
using oauth::Expected;
using oauth::OAuthCallbackResult;

// Plays the browser against the sign-in listener, with blocking client sockets on the test's
// thread and the wait on another. The callback tests bind a Listener, move it into serve(), send a
// request and compare both the bytes received and the result in the future. The command tests go
// through an OAuthState: a start puts the bound listener in its slot, a wait takes it out and
// answers through a responder, and the cancel flag ends a running wait. Many cases finish by
// checking that the port refuses connections, since a listener left open would block the next
// sign-in.
const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n";
const std::string kSuccessPage =
    "<html><body style='font-family:system-ui;text-align:center;padding-top:50px'><h2>Authentication "
    "successful!</h2><p>You can close this tab and return to Quenlo.</p><script>window.close()</script></body></html>";

// A fresh port on loopback that nothing listens on.
uint16_t free_port() {
  // Port 0 lets the system choose. The listener closes when `l` goes out of scope, so the caller
  // gets a number it can bind itself.
  auto l = oauth::bind_oauth_listener(0);
  EXPECT_TRUE(l) << l.error;
  return l.value->port;
}

int connect_to(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect gives -1, which port_refuses() takes as its sign that nobody listens.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    ::close(fd);
    return -1;
  }
  // After 5 s without data recv fails, so a server that never answers cannot hang the client.
  timeval t{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  return fd;
}

bool port_refuses(uint16_t port) {
  // On a port that is open this probe makes a real connection and drops it at once, so it belongs
  // after the requests of a test, not before them.
  int fd = connect_to(port);
  if (fd >= 0) ::close(fd);
  return fd < 0;
}

// Sends `request` (none: closes at once) and reads the answer until the
// server closes.
std::string exchange(uint16_t port, const std::optional<std::string>& request) {
  int fd = connect_to(port);
  EXPECT_GE(fd, 0);
  if (fd < 0) return "<no connection>";
  // MSG_NOSIGNAL turns a connection closed by the server into an error instead of a SIGPIPE that
  // would end the test program. Without a request only the sending side is shut: the server reads
  // an end of input while the client can still receive.
  if (request) ::send(fd, request->data(), request->size(), MSG_NOSIGNAL);
  else ::shutdown(fd, SHUT_WR);
  std::string answer;
  char buf[4096];
  // Zero means the server closed, a negative value an error or the 5 s timeout; both end the loop
  // with the bytes received so far.
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return answer;
}

std::future<Expected<OAuthCallbackResult>> serve(oauth::Listener l, std::shared_ptr<std::atomic<bool>> cancel,
                                                 std::chrono::nanoseconds limit = 30s,
                                                 std::chrono::milliseconds connection_limit = 5000ms) {
  // launch::async forces a thread of its own; a deferred call would not start before get(), and
  // the client would wait for an answer nobody is preparing. The lambda is mutable because it
  // moves the listener on. The future's destructor waits for the thread, so a test that stops
  // early still lasts until the wait has ended.
  return std::async(std::launch::async, [l = std::move(l), cancel, limit, connection_limit]() mutable {
    return oauth::serve_oauth_callback_until(std::move(l), cancel, limit, connection_limit);
  });
}

// One request and all it must cause: either an error text or a code with its state, plus the
// client's view. An empty answer means that the connection closes without a response.
struct CallbackCase {
  const char* name;
  std::optional<std::string> request;  // none: the client closes without sending
  std::string error;                   // empty: a result is expected
  std::string code, state;
  std::string answer;                  // the exact bytes the client receives
};

TEST(OAuthCallback, AnswersEachRequestAndGivesItsOutcome) {
  const std::string failed_page_start =
      "<html><body style='font-family:system-ui;text-align:center;padding-top:50px'><h2>Authentication "
      "failed</h2><p>";
  const std::string failed_page_end = "</p><p>You can close this tab.</p></body></html>";
  // 9000 bytes are more than the 8192 that are read, so a code placed after the padding is lost
  // while one before it is found.
  const std::string pad(9000, 'x');
  // Values arrive decoded: "4%2F0Ab-x_y" becomes "4/0Ab-x_y", and "a+b%20c" becomes "a b c". An
  // empty code still counts as a result, but an error parameter wins over a code. Its description,
  // even an empty one, replaces the error's name; the caller gets that text as it is, while the
  // page gets it with &, <, > and both quotes escaped.
  const std::vector<CallbackCase> cases = {
      {"code and state", "GET /?code=4%2F0Ab-x_y&state=9f3a&scope=email+openid HTTP/1.1\r\nHost: localhost\r\n\r\n",
       "", "4/0Ab-x_y", "9f3a", kHead + kSuccessPage},
      {"code without state", "GET /cb?code=a+b%20c HTTP/1.1\r\n\r\n", "", "a b c", "", kHead + kSuccessPage},
      {"empty code", "GET /?code=&state=s HTTP/1.1\r\n\r\n", "", "", "s", kHead + kSuccessPage},
      {"error with description to escape",
       "GET /?error=access_denied&error_description=%22R%26D%27s+%3Cb%3Eteam%3C%2Fb%3E%22 HTTP/1.1\r\n\r\n",
       "OAuth error: \"R&D's <b>team</b>\"", "", "",
       kHead + failed_page_start + "&quot;R&amp;D&#39;s &lt;b&gt;team&lt;/b&gt;&quot;" + failed_page_end},
      {"error without description wins over code", "GET /?code=c&error=server%5Ferror HTTP/1.1\r\n\r\n",
       "OAuth error: server_error", "", "", kHead + failed_page_start + "server_error" + failed_page_end},
      {"empty description", "GET /?error=e&error_description= HTTP/1.1\r\n\r\n", "OAuth error: ", "", "",
       kHead + failed_page_start + failed_page_end},
      {"no code", "GET /?state=s&Code=x HTTP/1.1\r\n\r\n", "No authorization code in callback", "", "", ""},
      {"empty request", std::nullopt, "No authorization code in callback", "", "", ""},
      {"no path", "GET\r\n\r\n", "No authorization code in callback", "", "", ""},
      {"no query", "GET /callback HTTP/1.1\r\n\r\n", "No authorization code in callback", "", "", ""},
      {"code beyond the 8 KiB read", "GET /?pad=" + pad + "&code=late HTTP/1.1\r\n\r\n",
       "No authorization code in callback", "", "", ""},
      {"code within the 8 KiB read", "GET /?code=early&pad=" + pad + " HTTP/1.1\r\n\r\n", "",
       "early", "", kHead + kSuccessPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A listener serves one request and is then closed, so each case binds its own.
    auto l = oauth::bind_oauth_listener(0);
    ASSERT_TRUE(l) << l.error;
    // The port is noted before the listener is moved away.
    uint16_t port = l.value->port;
    auto outcome = serve(std::move(*l.value), std::make_shared<std::atomic<bool>>(false));
    // Returns once the server has closed the connection; the outcome is collected after that.
    EXPECT_EQ(exchange(port, c.request), c.answer);
    auto r = outcome.get();
    // The case "empty description" still expects the text "OAuth error: ", so an empty field marks
    // success without doubt.
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error;
      EXPECT_EQ(r.value->code, c.code);
      EXPECT_EQ(r.value->state, c.state);
      EXPECT_EQ(r.value->redirect_uri, "http://localhost:" + std::to_string(port));
    } else {
      EXPECT_FALSE(r);
      EXPECT_EQ(r.error, c.error);
    }
    EXPECT_TRUE(port_refuses(port)) << "the listener stays open";
  }
}

TEST(OAuthCallback, SilentClientIsCutOffByTheConnectionLimit) {
  auto l = oauth::bind_oauth_listener(0);
  ASSERT_TRUE(l);
  uint16_t port = l.value->port;
  // The 30 s limit on the whole wait is far away, so the 200 ms limit on one connection is what
  // ends this.
  auto outcome = serve(std::move(*l.value), std::make_shared<std::atomic<bool>>(false), 30s, 200ms);
  int fd = connect_to(port);
  ASSERT_GE(fd, 0);
  // The client's socket is still open here, which shows that the server gave up and not the
  // client.
  auto r = outcome.get();
  ::close(fd);
  EXPECT_FALSE(r);
  // The message is the system's own and can be translated, so the expected text comes from the
  // same function.
  EXPECT_EQ(r.error, g_strerror(ETIMEDOUT));
  EXPECT_TRUE(port_refuses(port));
}

TEST(OAuthCallback, CancelFlagAndTimeLimitEndAnIdleWait) {
  {
    SCOPED_TRACE("cancel during the wait");
    auto l = oauth::bind_oauth_listener(0);
    uint16_t port = l.value->port;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto outcome = serve(std::move(*l.value), cancel);
    // Gives the wait time to begin, so that the flag rises during it and not before.
    std::this_thread::sleep_for(150ms);
    cancel->store(true);
    // 10 s is well below the default limit of 30 s; an outcome by then can only come from the
    // flag.
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready) << "the wait ran on to its time limit";
    auto r = outcome.get();
    EXPECT_EQ(r.error, "OAuth sign-in was cancelled");
    EXPECT_TRUE(port_refuses(port));
  }
  {
    SCOPED_TRACE("a flag already set ends the wait at its first idle pass");
    auto l = oauth::bind_oauth_listener(0);
    uint16_t port = l.value->port;
    auto outcome = serve(std::move(*l.value), std::make_shared<std::atomic<bool>>(true));
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready) << "the wait ran on to its time limit";
    EXPECT_EQ(outcome.get().error, "OAuth sign-in was cancelled");
    EXPECT_TRUE(port_refuses(port));
  }
  {
    SCOPED_TRACE("time limit");
    auto l = oauth::bind_oauth_listener(0);
    // Running out of time gives the same text as a cancel, so a caller cannot tell the two apart.
    auto r = serve(std::move(*l.value), std::make_shared<std::atomic<bool>>(false), 250ms).get();
    EXPECT_EQ(r.error, "OAuth sign-in was cancelled");
  }
  {
    SCOPED_TRACE("a pending connection is served although the flag is set");
    auto l = oauth::bind_oauth_listener(0);
    uint16_t port = l.value->port;
    int fd = connect_to(port);  // queued in the backlog before the wait begins
    std::string request = "GET /?code=queued HTTP/1.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // The flag is true from the start, yet the queued request is answered: a waiting connection
    // has to be looked for before the flag. The other order would throw away a sign-in the browser
    // has already delivered.
    auto r = serve(std::move(*l.value), std::make_shared<std::atomic<bool>>(true)).get();
    ::close(fd);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.value->code, "queued");
  }
}

TEST(OAuthCallback, QueryParameters) {
  struct Case {
    std::string request, name;
    std::optional<std::string> value;
    std::string error;
  };
  // Only the first line is searched, so a query in a header or body does not count. Blanks are
  // meant in the Unicode sense: a tab or a no-break space separates the path too. Names match by
  // case, the first of two equal names wins, and a value runs on past a second "=", so "code=a=b"
  // gives "a=b". A name without "=" is not found, while "state=" is found and empty.
  const std::vector<Case> cases = {
      {"", "code", std::nullopt, "Empty request"},
      {"GET\r\nHost: x /?code=1\r\n", "code", std::nullopt, "No path"},
      {"GET /cb HTTP/1.1", "code", std::nullopt, "Parameter 'code' not found"},
      {"GET /?code HTTP/1.1", "code", std::nullopt, "Parameter 'code' not found"},
      {"GET /?CODE=1 HTTP/1.1", "code", std::nullopt, "Parameter 'code' not found"},
      {"GET /?a=1?code=2 HTTP/1.1", "code", std::nullopt, "Parameter 'code' not found"},
      {"GET /?a=1&&code=first&code=second HTTP/1.1", "code", "first", ""},
      {"GET /?code=a=b HTTP/1.1", "code", "a=b", ""},
      {"GET\t/?code=tab\tHTTP/1.1", "code", "tab", ""},
      {"GET\xC2\xA0/?code=nbsp HTTP/1.1", "code", "nbsp", ""},
      {"GET /?code=cr\r\nnext", "code", "cr", ""},
      {"GET\xE2\x80 /?code=v\xFF HTTP/1.1", "code", "v\xEF\xBF\xBD", ""},
      {"POST /x?state= HTTP/1.1\r\n\r\nbody?code=no", "state", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto r = oauth::extract_query_param(c.request, c.name);
    // Value and error are both compared, since an empty value and an absent one differ: "state="
    // gives "" without an error, a missing name gives no value and an error.
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(OAuthCallback, DecodingIsLenientAndLossy) {
  // A percent sign without two hex digits stays as it is. In "%%41" the first one is followed by
  // "%4" and is kept, then "%41" gives "A". Bytes that form no valid UTF-8 become U+FFFD:
  // "%E2%82x" holds two bytes of a three-byte character, which give one replacement, and the x
  // survives. A plus is a blank, but "%2B" stays a plus, so decoded bytes must not be searched for
  // pluses again.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a%2Fb%2fc", "a/b/c"},   {"a+b", "a b"},       {"%2B", "+"},         {"100%", "100%"},
      {"%4", "%4"},             {"%zz%4g", "%zz%4g"}, {"%%41", "%A"},       {"%FF", "\xEF\xBF\xBD"},
      {"%C3%A9", "\xC3\xA9"},   {"%E2%82x", "\xEF\xBF\xBDx"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(oauth::url_decode(in), out) << in;
  // One replacement per maximal invalid sequence; NUL is kept.
  EXPECT_EQ(oauth::lossy_utf8(std::string("a\xF0\x9F\x98", 4) + std::string(1, '\0') + "\xC0\x80"),
            "a\xEF\xBF\xBD" + std::string(1, '\0') + "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// The commands, through a responder that fulfils a promise.
struct Answer {
  // Shared, so a responder still held by a waiting command keeps the promise alive. It must be
  // declared before `future`, which is made from it during initialisation.
  std::shared_ptr<std::promise<platform::Outcome>> promise = std::make_shared<std::promise<platform::Outcome>>();
  std::future<platform::Outcome> future = promise->get_future();
  platform::Responder responder() {
    // A promise takes one value; a second answer to the same command would throw here.
    return [p = promise](platform::Outcome o) { p->set_value(std::move(o)); };
  }
  platform::Outcome get() {
    // 10 s is shorter than the 30 s the waits are given, so a cancel that goes unnoticed is
    // reported as a failure.
    EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
    return future.get();
  }
};

// The real port 21849 is left to the desktop test (which holds the desktop
// lock), so that parallel test runs never fight over it.
TEST(OAuthCommands, BrowserSignIn) {
  // The wait gets the shared pointer because its answer comes after the call has returned; start
  // and cancel finish within the call and take a reference.
  auto state = std::make_shared<oauth::OAuthState>();
  uint16_t port = free_port();
  auto started = oauth::start_oauth_server_on(*state, port);
  ASSERT_TRUE(started.ok) << started.error;
  EXPECT_EQ(started.value, port);
  Answer wait;
  oauth::wait_for_oauth_callback(state, wait.responder());
  EXPECT_EQ(exchange(port, "GET /?code=xyz&scope=a HTTP/1.1\r\n\r\n"), kHead + kSuccessPage);
  auto answer = wait.get();
  ASSERT_TRUE(answer.ok) << answer.error;
  // The dump lists keys in alphabetical order, so the text can be compared whole. The request had
  // no state, which is passed on as "" and not as null.
  EXPECT_EQ(answer.value.dump(),
            R"({"code":"xyz","redirect_uri":"http://localhost:)" + std::to_string(port) + R"(","state":""})");
  EXPECT_TRUE(port_refuses(port));
}

TEST(OAuthCommands, StartCancelAndWaitInEveryOrder) {
  auto state = std::make_shared<oauth::OAuthState>();
  uint16_t port = free_port();
  {
    SCOPED_TRACE("wait before any start");
    Answer wait;
    oauth::wait_for_oauth_callback_within(state, wait.responder(), 30s);
    EXPECT_EQ(wait.get().error, "No OAuth server running");
  }
  {
    SCOPED_TRACE("start twice, then two waits");
    ASSERT_TRUE(oauth::start_oauth_server_on(*state, port).ok);
    // The first listener is still in the slot and holds the port, so a second start has to let go
    // of it before it can bind the same number.
    auto again = oauth::start_oauth_server_on(*state, port);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.value, port);
    Answer first, second;
    // The order of these two calls matters: the first takes the listener out of the slot, and the
    // second finds the slot empty and fails at once, without disturbing the first.
    oauth::wait_for_oauth_callback_within(state, first.responder(), 30s);
    oauth::wait_for_oauth_callback_within(state, second.responder(), 30s);
    EXPECT_EQ(second.get().error, "No OAuth server running");
    oauth::cancel_oauth_wait(*state);
    EXPECT_EQ(first.get().error, "OAuth sign-in was cancelled");
    EXPECT_TRUE(port_refuses(port));
    // A cancel leaves the flag up; the start in the next block is what lowers it.
    EXPECT_TRUE(state->cancel->load());
  }
  {
    SCOPED_TRACE("cancel between start and wait frees the port");
    ASSERT_TRUE(oauth::start_oauth_server_on(*state, port).ok);
    EXPECT_FALSE(state->cancel->load());
    oauth::cancel_oauth_wait(*state);
    // The listener bound here is a temporary that closes at the end of the statement, so the port
    // is free again for the blocks below.
    EXPECT_TRUE(oauth::bind_oauth_listener(port)) << "the port is still held";
    Answer wait;
    oauth::wait_for_oauth_callback_within(state, wait.responder(), 30s);
    EXPECT_EQ(wait.get().error, "No OAuth server running");
  }
  {
    SCOPED_TRACE("a start during a wait ends the wait and takes the port over");
    ASSERT_TRUE(oauth::start_oauth_server_on(*state, port).ok);
    Answer wait;
    oauth::wait_for_oauth_callback_within(state, wait.responder(), 30s);
    // Lets the wait take the listener first, so the start meets a running wait and not a filled
    // slot.
    std::this_thread::sleep_for(50ms);
    auto restarted = oauth::start_oauth_server_on(*state, port);
    EXPECT_TRUE(restarted.ok) << restarted.error;
    // The old wait ends as cancelled although the flag reads false right after. Were it still up,
    // the next wait would end at its first idle pass.
    EXPECT_EQ(wait.get().error, "OAuth sign-in was cancelled");
    EXPECT_FALSE(state->cancel->load());
    Answer next;
    oauth::wait_for_oauth_callback_within(state, next.responder(), 30s);
    EXPECT_EQ(exchange(port, "GET /?code=2&state=s HTTP/1.1\r\n\r\n"), kHead + kSuccessPage);
    auto answer = next.get();
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value.dump(),
              R"({"code":"2","redirect_uri":"http://localhost:)" + std::to_string(port) + R"(","state":"s"})");
  }
  {
    SCOPED_TRACE("the time limit of the wait");
    ASSERT_TRUE(oauth::start_oauth_server_on(*state, port).ok);
    Answer wait;
    oauth::wait_for_oauth_callback_within(state, wait.responder(), 200ms);
    EXPECT_EQ(wait.get().error, "OAuth sign-in was cancelled");
    EXPECT_TRUE(port_refuses(port));
  }
}

TEST(OAuthCommands, BindRetriesWhileThePortIsHeld) {
  auto state = std::make_shared<oauth::OAuthState>();
  uint16_t port = free_port();
  {
    SCOPED_TRACE("held briefly");
    // The optional lets the thread close the listener by emptying it, and the shared pointer keeps
    // it alive for both sides.
    auto holder = std::make_shared<std::optional<oauth::Listener>>(std::move(*oauth::bind_oauth_listener(port).value));
    std::thread release([holder] {
      std::this_thread::sleep_for(300ms);
      holder->reset();
    });
    auto started = oauth::start_oauth_server_on(*state, port);
    // A joinable thread that is destroyed ends the program, so the join comes before the check,
    // whatever the start returned.
    release.join();
    EXPECT_TRUE(started.ok) << started.error;
    // Empties the slot; otherwise this listener would keep the port and the next block could not
    // bind its holder.
    oauth::cancel_oauth_wait(*state);
  }
  {
    SCOPED_TRACE("held beyond the retry window");
    // The holder lives to the end of the block, so each attempt of the start fails and the last
    // system error is reported.
    auto holder = oauth::bind_oauth_listener(port);
    ASSERT_TRUE(holder);
    auto started = oauth::start_oauth_server_on(*state, port);
    EXPECT_FALSE(started.ok);
    EXPECT_EQ(started.error,
              "Failed to bind OAuth server on port " + std::to_string(port) + ": " + g_strerror(EADDRINUSE));
    // A failed start leaves the flag down and the slot empty, so the wait below answers at once
    // that no server is running.
    EXPECT_FALSE(state->cancel->load());
    Answer wait;
    oauth::wait_for_oauth_callback_within(state, wait.responder(), 30s);
    EXPECT_EQ(wait.get().error, "No OAuth server running");
  }
}

TEST(OAuthCommands, PoisonedSlot) {
  auto state = std::make_shared<oauth::OAuthState>();
  uint16_t port = free_port();
  ASSERT_TRUE(oauth::start_oauth_server_on(*state, port).ok);
  try {
    // The exception destroys this guard during unwinding, and that marks the lock as poisoned. The
    // listener bound above stays in the slot.
    auto slot = state->listener.lock();
    throw std::runtime_error("fault while holding the slot");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(state->listener.poisoned);

  oauth::cancel_oauth_wait(*state);  // leaves the slot alone, raises the flag
  EXPECT_TRUE(state->cancel->load());
  // The connection succeeds because the listener in the slot was neither taken out nor closed.
  EXPECT_FALSE(port_refuses(port)) << "the poisoned slot was changed";

  Answer wait;
  oauth::wait_for_oauth_callback_within(state, wait.responder(), 30s);
  // The poisoned lock is reported ahead of the raised flag: the wait fails at the slot, before it
  // has a listener to wait on.
  EXPECT_EQ(wait.get().error, "poisoned lock: another task failed inside");

  // The listener kept in the slot holds the port; a free one shows that a
  // start closes what it bound before it fails.
  uint16_t other = free_port();
  auto started = oauth::start_oauth_server_on(*state, other);
  EXPECT_EQ(started.error, "poisoned lock: another task failed inside");
  // The cancel above had raised the flag, so this start lowered it although it then failed at the
  // slot.
  EXPECT_FALSE(state->cancel->load());
  EXPECT_TRUE(port_refuses(other));
}

}  // namespace
