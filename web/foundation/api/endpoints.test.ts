// What the endpoint methods send: method, path, query and body, seen by a loopback server.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { json, makeToken, startLoopbackServer, type LoopbackServer } from "../testing/loopbackServer";
import { ApiClient } from "./client";
import { TokenStore } from "../session/tokenStore";

let server: LoopbackServer;
let api: ApiClient;
beforeAll(async () => {
  server = await startLoopbackServer();
  api = new ApiClient(server.base);
});
afterAll(() => server.close());
beforeEach(() => {
  localStorage.clear();
  TokenStore.setTokens(makeToken("a"), "r1");
  server.log.length = 0;
  server.handle((req, res) => {
    if (req.path.startsWith("auth/profile/")) return json(res, 200, { user: { id: 9, email: "a@b.c" } });
    json(res, 200, {});
  });
});

const last = () => server.log.at(-1)!;
const sent = () => ({ method: last().method, path: decodeURIComponent(last().path), body: last().body });
const bodyOf = () => JSON.parse(last().body);

describe("endpoint requests", () => {
  it.each([
    ["check", "activities/4/?cascade=true"],
    ["soft", "activities/4/?cascade=true&keep_entries=true"],
    ["hard", "activities/4/?cascade=true&force=true"],
  ] as const)("deleteActivity in mode %s", async (mode, path) => {
    await api.deleteActivity(4, mode);
    expect(sent()).toMatchObject({ method: "DELETE", path });
  });

  it.each([
    [
      "area grouping as category, one tag without tag_match",
      { groupBy: "area", periodType: "week", date: "2025-03-03", tagIds: [3], tagMatch: "all" },
      "statistics/?group_by=category&period_type=week&date=2025-03-03&tag=3",
    ],
    [
      "custom period with its dates and two tags matching all",
      {
        groupBy: "activity",
        periodType: "custom",
        date: "2025-01-01",
        startDate: "2025-01-01",
        endDate: "2025-01-31",
        weekStartDay: 1,
        percentageBase: "tracked",
        tagIds: [3, 5],
        tagMatch: "all",
      },
      "statistics/?group_by=activity&period_type=custom&start_date=2025-01-01&end_date=2025-01-31&week_start_day=1&percentage_base=tracked&tag=3&tag=5&tag_match=all",
    ],
  ] as const)("getStatistics: %s", async (_, query, path) => {
    await api.getStatistics({ ...query, tagIds: [...query.tagIds] });
    expect(sent().path).toBe(path);
  });

  it.each([
    ["the whole total without an item id", { itemType: "total", itemId: 4, periodType: "month", count: 0, offset: 0 }, "statistics/history/?item_type=total&period_type=month"],
    ["an area as a category", { itemType: "area", itemId: 4, periodType: "week", count: 12, offset: 2, weekStartDay: 0 }, "statistics/history/?item_type=category&item_id=4&period_type=week&count=12&offset=2&week_start_day=0"],
  ] as const)("getStatisticsHistory for %s", async (_, query, path) => {
    await api.getStatisticsHistory(query);
    expect(sent().path).toBe(path);
  });

  it("stops without naming an activity by sending no body at all", async () => {
    await api.stopTracking();
    expect(sent()).toEqual({ method: "POST", path: "time-tracking/stop/", body: "" });
    await api.stopTracking(7);
    expect(bodyOf()).toEqual({ activity_id: 7 });
  });

  it("leaves out optional keys that are not given", async () => {
    await api.switchTracking(5);
    expect(bodyOf()).toEqual({ activity_id: 5 });
    await api.createManualEntry({ activity_id: 1, start_time: "s", end_time: "e", tags: [] });
    expect(bodyOf()).toEqual({ activity_id: 1, start_time: "s", end_time: "e" });
    await api.createManualEntry({ activity_id: 1, start_time: "s", end_time: "e", note: "", tags: [2] });
    expect(bodyOf()).toEqual({ activity_id: 1, start_time: "s", end_time: "e", note: "", tags: [2] });
    await api.getActivitiesByWeek("2025-03-05", 0);
    expect(sent().path).toBe("activities/by-week/?date=2025-03-05&week_start_day=0");
  });

  it("adds the registration source and time zone to sign-up, and clears the session keys on sign-out", async () => {
    await api.signup("a@b.c", "pw", "pw", "tt", "Europe/Paris");
    expect(bodyOf()).toEqual({
      email: "a@b.c",
      password: "pw",
      password_confirm: "pw",
      turnstile_token: "tt",
      timezone: "Europe/Paris",
      registration_source: "web",
    });
    TokenStore.setUser({ id: 1 } as never);
    await api.logout();
    expect(sent()).toMatchObject({ method: "POST", path: "auth/logout/" });
    expect(bodyOf()).toEqual({ refresh: "r1" });
    expect(localStorage.length).toBe(0);
  });

  it("signs out with an empty object when no refresh token is stored, and clears keys when that fails", async () => {
    localStorage.removeItem("refresh_token");
    TokenStore.setUser({ id: 1 } as never);
    server.handle((_req, res) => json(res, 500, { detail: "down" }));
    await api.logout();
    expect(bodyOf()).toEqual({});
    expect(localStorage.getItem("access_token")).toBeNull();
    expect(localStorage.getItem("user_data")).toBeNull();
  });

  it("returns the user of profile answers and stores tokens of a password change", async () => {
    expect(await api.getProfile()).toEqual({ id: 9, email: "a@b.c" });
    expect(await api.updateProfile({ tags_enabled: true })).toEqual({ id: 9, email: "a@b.c" });
    expect(sent()).toMatchObject({ method: "PATCH", path: "auth/profile/", body: '{"tags_enabled":true}' });

    server.handle((_req, res) => json(res, 200, { tokens: { access: "A2", refresh: "R2" }, detail: "ok" }));
    await api.changePassword("old", "new", "new");
    expect(bodyOf()).toEqual({ current_password: "old", new_password: "new", new_password_confirm: "new", refresh: "r1" });
    expect(TokenStore.getAccessToken()).toBe("A2");
    expect(TokenStore.getRefreshToken()).toBe("R2");
  });

  it("encodes texts in paths and queries, and joins authorization scopes with a blank", async () => {
    await api.getUnsubscribeStanding("a/b?c");
    expect(last().path).toBe("unsubscribe/a%2Fb%3Fc/");
    await api.lookupDeviceCode("AB C&D");
    expect(last().path).toBe("auth/device/lookup/?user_code=AB+C%26D");
    await api.answerAuthorization({
      client_id: "c",
      redirect_uri: "r",
      state: "s",
      code_challenge: "x",
      scope: ["read", "write"],
      approved: true,
    });
    expect(bodyOf().scope).toBe("read write");
  });

  it("sends a support message with the conversation when signed in, and e-mail and check token when signed out", async () => {
    await api.sendSupportMessage({ message: "  hi  ", conversationId: 4, email: "x@y.z" });
    expect(bodyOf()).toEqual({ message: "hi", conversation_id: 4 });
    localStorage.clear();
    await api.sendSupportMessage({ message: " hi ", email: " x@y.z ", turnstileToken: "t" });
    expect(bodyOf()).toEqual({ message: "hi", email: "x@y.z", turnstile_token: "t" });
  });
});
