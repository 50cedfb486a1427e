// The request pipeline against a real HTTP server on loopback.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { json, makeToken, startLoopbackServer, type LoopbackServer } from "../testing/loopbackServer";

let server: LoopbackServer;
beforeAll(async () => {
  server = await startLoopbackServer();
});
afterAll(async () => {
  await server.close();
});

// The client keeps page-wide state (session-expired flag, upgrade record, refresh flight): every test
// gets fresh modules, as a reloaded page would.
async function freshClient() {
  vi.resetModules();
  const client = await import("./client");
  const { TokenStore } = await import("../session/tokenStore");
  const devMode = await import("../devMode");
  const connectivity = await import("../connectivity");
  const { pageLocation } = await import("../navigation");
  const api = new client.ApiClient(server.base);
  return { ...client, api, TokenStore, devMode, connectivity, pageLocation };
}

/** The error a promise rejects with (a test failure when it resolves). */
async function failure(p: Promise<unknown>): Promise<any> {
  try {
    await p;
  } catch (error) {
    return error;
  }
  throw new Error("expected the request to fail");
}

const OLD = makeToken("old");
const NEW = makeToken("new");

beforeEach(() => {
  localStorage.clear();
  server.log.length = 0;
});
afterEach(() => {
  vi.useRealTimers();
});

function bearer(req: { headers: Record<string, unknown> }) {
  return String(req.headers.authorization ?? "").replace(/^Bearer /, "");
}

describe("headers and answers", () => {
  it("sends the client headers, the token and no-store; parses JSON, empty and 204 answers", async () => {
    const { api, TokenStore } = await freshClient();
    TokenStore.setTokens(OLD, "r1");
    server.handle((req, res) => {
      if (req.path === "activities/") return json(res, 200, [{ id: 1 }]);
      if (req.path === "tags/") return json(res, 200, undefined);
      res.writeHead(204).end();
    });
    expect(await api.request("activities/")).toEqual([{ id: 1 }]);
    expect(await api.request("tags/")).toBeNull();
    expect(await api.request("tokens/1/", { method: "DELETE" })).toBeUndefined();
    const first = server.log[0];
    expect(first.headers["content-type"]).toBe("application/json");
    expect(first.headers["x-client-type"]).toBe("web");
    expect(first.headers["x-client-version"]).toBe("2.17.0");
    expect(first.headers["x-client-surface"]).toBe("app");
    expect(first.headers.authorization).toBe(`Bearer ${OLD}`);
    expect(server.log[2].method).toBe("DELETE");
  });

  it("turns a body that is not JSON into an error, withholding answers of auth paths from the console", async () => {
    const { api } = await freshClient();
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    server.handle((_req, res) => {
      res.writeHead(200, { "Content-Type": "text/plain" });
      res.end("secret-token-text");
    });
    await expect(api.request("activities/")).rejects.toThrow("Invalid JSON response from server");
    expect(logged).toHaveBeenLastCalledWith("Failed to parse JSON response:", "secret-token-text");
    await expect(api.request("auth/profile/")).rejects.toThrow("Invalid JSON response from server");
    expect(JSON.stringify(logged.mock.calls.at(-1))).not.toContain("secret-token-text");
  });

  it("builds ApiError from the error body, with the status text when the body gives nothing", async () => {
    const { api, ApiError } = await freshClient();
    server.handle((req, res) => {
      if (req.path === "auth/login/") return json(res, 400, { email: ["Enter a valid email."] });
      if (req.path === "plain/") {
        res.writeHead(502, "Bad Gateway", { "Content-Type": "text/html" });
        return res.end("<html>oops</html>");
      }
      res.writeHead(503, "", { "Content-Type": "application/json" });
      res.end("{}");
    });
    const withField = await failure(api.request("auth/login/", { method: "POST", body: "{}" }));
    expect(withField).toBeInstanceOf(ApiError);
    expect(withField).toMatchObject({ message: "Enter a valid email.", status: 400 });
    expect(withField.fieldErrors).toEqual({ email: ["Enter a valid email."] });

    const notJson = await failure(api.request("plain/"));
    expect(notJson).toMatchObject({ message: "API Error: Bad Gateway", status: 502 });
    expect(notJson.fieldErrors).toBeUndefined();

    const noReason = await failure(api.request("empty/"));
    expect(noReason.message).toBe("API Error: Service Unavailable");
  });

  it("rejects an id that is not an integer before anything is sent", async () => {
    const { api } = await freshClient();
    await expect(api.deleteTimeEntry(Number.NaN)).rejects.toThrow(TypeError);
    await expect(api.updateTag(1.5, { name: "x" })).rejects.toThrow(TypeError);
    await expect(api.updateArea("1/../../auth" as unknown as number, {})).rejects.toThrow(TypeError);
    await expect(api.getStatistics({ groupBy: "activity", periodType: "day", tagIds: [Number.NaN] })).rejects.toThrow(
      TypeError,
    );
    expect(server.log).toHaveLength(0);
  });
});

describe("token refresh", () => {
  it("shares one refresh between three requests that meet 401 together, then repeats each once", async () => {
    const { api, TokenStore } = await freshClient();
    TokenStore.setTokens(OLD, "r1");
    let releaseRefresh!: () => void;
    const refreshAnswered = new Promise<void>((r) => (releaseRefresh = r));
    server.handle((req, res) => {
      if (req.path === "token/refresh/") {
        // hold the answer until all three requests have met their 401
        void refreshAnswered.then(() => json(res, 200, { access: NEW }));
        return;
      }
      if (bearer(req) !== NEW) return json(res, 401, { detail: "Token expired" });
      json(res, 200, { path: req.path });
    });
    const three = Promise.all(["a/", "b/", "c/"].map((p) => api.request(p)));
    await vi.waitFor(() => expect(server.log.filter((r) => r.path !== "token/refresh/")).toHaveLength(3));
    await new Promise((r) => setTimeout(r, 20));
    releaseRefresh();
    expect(await three).toEqual([{ path: "a/" }, { path: "b/" }, { path: "c/" }]);

    const refreshes = server.log.filter((r) => r.path === "token/refresh/");
    expect(refreshes).toHaveLength(1);
    expect(refreshes[0].headers.authorization).toBeUndefined();
    expect(JSON.parse(refreshes[0].body)).toEqual({ refresh: "r1" });
    expect(server.log.filter((r) => bearer(r) === NEW)).toHaveLength(3);
    // the answer had no new refresh token: the old one stays
    expect(TokenStore.getAccessToken()).toBe(NEW);
    expect(TokenStore.getRefreshToken()).toBe("r1");
  });

  it("stores a rotated refresh token", async () => {
    const { api, TokenStore } = await freshClient();
    TokenStore.setTokens(OLD, "r1");
    server.handle((req, res) => {
      if (req.path === "token/refresh/") return json(res, 200, { access: NEW, refresh: "r2" });
      json(res, bearer(req) === NEW ? 200 : 401, {});
    });
    await api.request("x/");
    expect(TokenStore.getRefreshToken()).toBe("r2");
  });

  it("ends the session once when the repeat meets 401 again", async () => {
    const { api, TokenStore, SessionExpiredError, pageLocation } = await freshClient();
    const replace = vi.spyOn(pageLocation, "replace").mockImplementation(() => {});
    vi.spyOn(pageLocation, "pathname").mockReturnValue("/history");
    TokenStore.setTokens(OLD, "r1");
    TokenStore.setUser({ id: 1 } as never);
    TokenStore.setSocialAccount({ provider: "google", name: "A" });
    const expired = vi.fn();
    window.addEventListener("auth:session-expired", expired);
    server.handle((req, res) => {
      if (req.path === "token/refresh/") return json(res, 200, { access: NEW });
      json(res, 401, { detail: "no" });
    });
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const results = await Promise.allSettled([api.request("a/"), api.request("b/")]);
    for (const r of results) expect((r as PromiseRejectedResult).reason).toBeInstanceOf(SessionExpiredError);
    for (const key of ["access_token", "refresh_token", "user_data", "social_account"]) {
      expect(localStorage.getItem(key)).toBeNull();
    }
    expect(expired).toHaveBeenCalledTimes(1);
    expect(replace).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(100);
    expect(replace).toHaveBeenCalledTimes(1);
    expect(replace).toHaveBeenCalledWith("/signin");
    window.removeEventListener("auth:session-expired", expired);

    // a token stored afterwards (another window signed in) is not sent until a sign-in resets the flag
    TokenStore.setTokens(NEW, "r3");
    const before = server.log.length;
    await expect(api.request("c/")).rejects.toBeInstanceOf(SessionExpiredError);
    expect(server.log.length).toBe(before);
  });

  it("stays on the sign-in page when the session ends there", async () => {
    const { api, TokenStore, pageLocation } = await freshClient();
    const replace = vi.spyOn(pageLocation, "replace").mockImplementation(() => {});
    vi.spyOn(pageLocation, "pathname").mockReturnValue("/signin");
    TokenStore.setTokens(OLD, "r1");
    server.handle((req, res) => json(res, 401, { detail: req.path }));
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    await api.request("a/").catch(() => undefined);
    await vi.advanceTimersByTimeAsync(200);
    expect(replace).not.toHaveBeenCalled();
  });

  it("keeps the session when a refresh is refused but another window stored new tokens meanwhile", async () => {
    const { api, TokenStore } = await freshClient();
    TokenStore.setTokens(OLD, "r1");
    server.handle((req, res) => {
      if (req.path === "token/refresh/") {
        // the other window rotated r1 first and stored its tokens
        TokenStore.setTokens(NEW, "r2");
        return json(res, 401, { detail: "Token is blacklisted" });
      }
      json(res, bearer(req) === NEW ? 200 : 401, { ok: bearer(req) === NEW });
    });
    expect(await api.request("x/")).toEqual({ ok: true });
    expect(TokenStore.getAccessToken()).toBe(NEW);
  });

  it("gives a refresh that gets no answer the same 10 s limit and keeps the session", async () => {
    const { api, TokenStore, connectivity, RequestTimeoutError } = await freshClient();
    vi.spyOn(console, "error").mockImplementation(() => {});
    TokenStore.setTokens(OLD, "r1");
    server.handle((req, res) => {
      if (req.path === "token/refresh/") return; // black hole
      json(res, 401, {});
    });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const outcome = failure(api.request("x/"));
    await vi.waitFor(() => expect(server.log.some((r) => r.path === "token/refresh/")).toBe(true));
    await vi.advanceTimersByTimeAsync(10_000);
    const error = await outcome;
    expect(error).toBeInstanceOf(RequestTimeoutError);
    expect(error.message).toBe("Request timeout: x/");
    expect(TokenStore.getAccessToken()).toBe(OLD);
    expect(TokenStore.getRefreshToken()).toBe("r1");
    expect(connectivity.isOnline()).toBe(false);
  });

  it("keeps the session when the service cannot be reached for the refresh", async () => {
    const { api, TokenStore, NetworkFailureError } = await freshClient();
    vi.spyOn(console, "error").mockImplementation(() => {});
    TokenStore.setTokens(OLD, "r1");
    server.handle((req, res) => {
      if (req.path === "token/refresh/") return res.destroy();
      json(res, 401, {});
    });
    await expect(api.request("x/")).rejects.toBeInstanceOf(NetworkFailureError);
    expect(TokenStore.getAccessToken()).toBe(OLD);
  });

  it("keeps the session and reports the upgrade when the refresh is refused with 426", async () => {
    const { api, TokenStore, getUpgradeRequired } = await freshClient();
    TokenStore.setTokens(OLD, "r1");
    server.handle((req, res) => {
      if (req.path === "token/refresh/") return json(res, 426, { detail: "Update Quenlo." });
      json(res, 401, {});
    });
    await expect(api.request("x/")).rejects.toMatchObject({ message: "Update Quenlo.", status: 426 });
    expect(getUpgradeRequired()).toBe("Update Quenlo.");
    expect(TokenStore.getAccessToken()).toBe(OLD);
  });

  it.each([
    [400, "refused", true],
    [401, "refused", true],
    [403, "refused", true],
    [500, "API Error: Internal Server Error", false],
    [502, "API Error: Bad Gateway", false],
    [503, "Down for maintenance", false],
    [408, "API Error: Request Timeout", false],
    [429, "Request was throttled.", false],
  ])("a refresh answered %i ends the session only for a refusal", async (status, message, ends) => {
    const { api, TokenStore, SessionExpiredError, pageLocation, getRateLimitNotice } = await freshClient();
    vi.spyOn(pageLocation, "replace").mockImplementation(() => {});
    TokenStore.setTokens(OLD, "r1");
    TokenStore.setUser({ id: 1 } as never);
    const expired = vi.fn();
    window.addEventListener("auth:session-expired", expired);
    server.handle((req, res) => {
      if (req.path !== "token/refresh/") return json(res, 401, { detail: "Token expired" });
      if (status === 503) return json(res, 503, { detail: "Down for maintenance" });
      if (status === 429) {
        return json(res, 429, { detail: "Request was throttled.", code: "rate_limited", retry_after_seconds: 7 }, { "Retry-After": "7" });
      }
      res.writeHead(status).end();
    });
    const error = await failure(api.request("activities/"));
    window.removeEventListener("auth:session-expired", expired);
    if (ends) {
      expect(error).toBeInstanceOf(SessionExpiredError);
      expect(expired).toHaveBeenCalledTimes(1);
      expect(TokenStore.getAccessToken()).toBeNull();
      return;
    }
    expect(error).toMatchObject({ name: "ApiError", status, message });
    expect(expired).not.toHaveBeenCalled();
    expect(TokenStore.getAccessToken()).toBe(OLD);
    expect(TokenStore.getRefreshToken()).toBe("r1");
    expect(localStorage.getItem("user_data")).not.toBeNull();
    expect(await api.refreshSession()).toBe("unavailable");
    // the rate-limit notice of a refused read
    if (status === 429) expect(getRateLimitNotice()).toMatchObject({ retryAfterSeconds: 7, kind: "read" });
  });

  it("signs out with an expired access token without refreshing, ending the session or navigating", async () => {
    const { api, TokenStore, pageLocation } = await freshClient();
    const replace = vi.spyOn(pageLocation, "replace").mockImplementation(() => {});
    const expired = vi.fn();
    window.addEventListener("auth:session-expired", expired);
    TokenStore.setTokens(OLD, "r1");
    server.handle((_req, res) => json(res, 401, { detail: "Token expired" }));
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    await api.logout();
    await vi.advanceTimersByTimeAsync(200);
    window.removeEventListener("auth:session-expired", expired);
    expect(server.log.map((r) => r.path)).toEqual(["auth/logout/"]);
    expect(JSON.parse(server.log[0].body)).toEqual({ refresh: "r1" });
    expect(expired).not.toHaveBeenCalled();
    expect(replace).not.toHaveBeenCalled();
    expect(TokenStore.getAccessToken()).toBeNull();
  });

  it("treats a 401 without a token as an ordinary error answer", async () => {
    const { api } = await freshClient();
    server.handle((_req, res) => json(res, 401, { detail: "No active account found with the given credentials" }));
    await expect(api.login("a@b.c", "wrong")).rejects.toMatchObject({
      name: "ApiError",
      status: 401,
      message: "No active account found with the given credentials",
    });
    expect(server.log.some((r) => r.path === "token/refresh/")).toBe(false);
  });
});

describe("upgrade and rate limit", () => {
  it("shows the default detail for a blank 426 and keeps the first detail", async () => {
    const { api, getUpgradeRequired, defaultUpgradeDetail } = await freshClient();
    let detail = "   ";
    server.handle((_req, res) => json(res, 426, { detail }));
    await expect(api.request("x/")).rejects.toMatchObject({ status: 426 });
    expect(getUpgradeRequired()).toBe(defaultUpgradeDetail);
    detail = "Another text";
    await expect(api.request("x/")).rejects.toMatchObject({ status: 426 });
    expect(getUpgradeRequired()).toBe(defaultUpgradeDetail);
  });

  it("marks a rate-limit refusal with its wait and kind, and leaves other 429s ordinary", async () => {
    const { api, getRateLimitNotice } = await freshClient();
    server.handle((req, res) => {
      if (req.path === "plain/") return json(res, 429, { detail: "Slow down" });
      json(res, 429, { code: "rate_limited", detail: "Too many" }, { "Retry-After": "120" });
    });
    const plain = await failure(api.request("plain/"));
    expect(plain.code).toBeUndefined();
    expect(getRateLimitNotice()).toBeNull();

    const write = await failure(api.startTracking(3));
    expect(write).toMatchObject({ status: 429, code: "rate_limited", retryAfterSeconds: 120, message: "Too many" });
    expect(getRateLimitNotice()).toEqual({ seq: 1, retryAfterSeconds: 120, kind: "write" });
  });
});

describe("developer switches", () => {
  it("ignores a stored API base override until developer mode is on", async () => {
    const other = await startLoopbackServer();
    try {
      other.handle((_req, res) => json(res, 200, { from: "override" }));
      server.handle((_req, res) => json(res, 200, { from: "base" }));
      const { api, devMode } = await freshClient();
      devMode.setApiBaseOverride(`  ${other.base}  `);
      expect(await api.request("x/")).toEqual({ from: "base" });
      devMode.setDeveloperMode(true);
      expect(await api.request("x/")).toEqual({ from: "override" });
      devMode.setDeveloperMode(false);
      expect(localStorage.getItem("qn_dev_api_url")).toBeNull();
      expect(await api.request("x/")).toEqual({ from: "base" });
    } finally {
      await other.close();
    }
  });

  it("fails every request at once while forced offline", async () => {
    const { api, connectivity, NetworkFailureError } = await freshClient();
    connectivity.setForceOffline(true);
    const error = await failure(api.request("activities/"));
    expect(error).toBeInstanceOf(TypeError);
    expect(error).toBeInstanceOf(NetworkFailureError);
    expect(error.message).toBe("Forced offline (developer settings): activities/");
    expect(server.log).toHaveLength(0);
    connectivity.setForceOffline(false);
  });

  it("reports a network failure as unreachable and an answer as reachable", async () => {
    const { api, connectivity, NetworkFailureError, isTransportFailure } = await freshClient();
    server.handle((req, res) => (req.path === "down/" ? res.destroy() : json(res, 500, {})));
    const error = await failure(api.request("down/"));
    // marked as a transport failure, still the web view's type error with its message
    expect(error).toBeInstanceOf(NetworkFailureError);
    expect(error).toBeInstanceOf(TypeError);
    expect(error.name).toBe("NetworkFailureError");
    expect(error.message).toBe((error.cause as Error).message);
    expect(error.cause).toBeInstanceOf(TypeError);
    expect(isTransportFailure(error)).toBe(true);
    expect(connectivity.isOnline()).toBe(false);
    const refused = await failure(api.request("up/"));
    expect(refused).toMatchObject({ status: 500 });
    expect(isTransportFailure(refused)).toBe(false);
    expect(connectivity.isOnline()).toBe(true);
  });

  it("gives up a request without an answer after 10 s with a timeout error", async () => {
    const { api, connectivity, RequestTimeoutError, isTransportFailure } = await freshClient();
    server.handle(() => undefined); // black hole
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const outcome = failure(api.request("slow/"));
    await vi.waitFor(() => expect(server.log.some((r) => r.path === "slow/")).toBe(true));
    await vi.advanceTimersByTimeAsync(10_000);
    const error = await outcome;
    expect(error).toBeInstanceOf(RequestTimeoutError);
    expect(error.message).toBe("Request timeout: slow/");
    expect(error.name).toBe("RequestTimeoutError");
    expect(isTransportFailure(error)).toBe(true);
    expect(connectivity.isOnline()).toBe(false);
  });
});
