// The client and the sign-in session's storage against the service double on loopback.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
// @ts-expect-error -- the double is plain JavaScript without type declarations
import { startServiceDouble } from "../../../tests/service/src/server.mjs";
import { TokenStore } from "../session/tokenStore";
import { ApiClient } from "./client";

interface Double {
  apiBase: string;
  controlUrl: string;
  close(): Promise<void>;
}

let double: Double;
beforeAll(async () => {
  double = await startServiceDouble({ port: 0, controlPort: 0, seed: "default" });
});
afterAll(() => double.close());

async function control(method: string, path: string, body?: unknown) {
  const res = await fetch(double.controlUrl + path, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return res.json();
}

async function requestsTo(path: string): Promise<{ headers: Record<string, string>; status: number }[]> {
  const log = await control("GET", `/requests?path=${encodeURIComponent(path)}&kind=http`);
  return Array.isArray(log) ? log : log.requests;
}

async function signIn(api: ApiClient) {
  const answer = await api.login("alex@example.com", "Password123!");
  TokenStore.setTokens(answer.tokens.access, answer.tokens.refresh);
  TokenStore.setUser(answer.user);
  return answer;
}

beforeEach(async () => {
  localStorage.clear();
  await control("POST", "/reset");
});

describe("against the service double", () => {
  it("signs in and reads the catalog with the client headers", async () => {
    const api = new ApiClient(double.apiBase);
    const answer = await signIn(api);
    expect(answer.user.email).toBe("alex@example.com");
    expect(TokenStore.isTokenExpired(answer.tokens.access)).toBe(false);
    const activities = await api.listActivities();
    expect(activities.map((a) => a.name)).toEqual(expect.arrayContaining(["Work", "Coding", "Meetings"]));
    const [logged] = await requestsTo("activities/");
    const headers = Object.fromEntries(Object.entries(logged.headers).map(([k, v]) => [k.toLowerCase(), v]));
    expect(headers["x-client-version"]).toBe("2.17.0");
    expect(headers.authorization).toBe(`Bearer ${TokenStore.getAccessToken()}`);
  });

  it("refreshes expired tokens once for three requests, and two windows keep the session under rotation", async () => {
    await control("POST", "/config", { refreshRotation: "rotate" });
    const main = new ApiClient(double.apiBase);
    const panel = new ApiClient(double.apiBase); // the other window shares the same storage
    await signIn(main);
    await control("POST", "/tokens/expire", { email: "alex@example.com" });
    await Promise.all([main.listActivities(), main.listAreas(), main.getTags()]);
    expect(await requestsTo("token/refresh/")).toHaveLength(1);

    await control("DELETE", "/requests");
    await control("POST", "/tokens/expire", { email: "alex@example.com" });
    // hold the first refresh long enough for the other window to meet its 401 and refresh too
    await control("POST", "/delays", { method: "POST", path: "token/refresh/", ms: 300, times: 1 });
    const [a, b] = await Promise.all([main.listAreas(), panel.listAreas()]);
    expect(a).toEqual(b);
    expect(TokenStore.getAccessToken()).not.toBeNull();
    // both windows sent the same refresh token; the one the service refused as already used repeated
    // with the tokens the other window had stored
    expect((await requestsTo("token/refresh/")).map((r) => r.status).sort()).toEqual([200, 401]);
  });

  it("ends the session when the service has forgotten the tokens", async () => {
    const api = new ApiClient(double.apiBase);
    await signIn(api);
    await control("POST", "/tokens/revoke", { email: "alex@example.com" });
    const ended = vi.fn();
    window.addEventListener("auth:session-expired", ended);
    await expect(api.listActivities()).rejects.toMatchObject({ name: "SessionExpiredError" });
    window.removeEventListener("auth:session-expired", ended);
    expect(ended).toHaveBeenCalledTimes(1);
    expect(TokenStore.getAccessToken()).toBeNull();
    expect(localStorage.getItem("user_data")).toBeNull();
  });
});
