import { afterEach, describe, expect, it, vi } from "vitest";
import { makeToken } from "../testing/loopbackServer";
import { readLocal, writeLocal } from "../storage";
import { TokenStore } from "./tokenStore";

afterEach(() => localStorage.clear());

describe("TokenStore", () => {
  it("keeps the session under its four keys and clears all of them", () => {
    TokenStore.setTokens("A", "R");
    TokenStore.setUser({ id: 3, email: "a@b.c" } as never);
    TokenStore.setSocialAccount({ provider: "apple", name: "Ann" });
    expect(Object.keys(localStorage).sort()).toEqual(["access_token", "refresh_token", "social_account", "user_data"]);
    expect(TokenStore.getSocialAccount()).toEqual({ provider: "apple", name: "Ann" });
    TokenStore.clearTokens();
    expect(localStorage.length).toBe(0);
    expect(TokenStore.getUser()).toBeNull();
    expect(TokenStore.getAccessToken()).toBeNull();
  });

  it("reads the older use_areas key back as use_categories", () => {
    localStorage.setItem("user_data", JSON.stringify({ id: 1, use_areas: false }));
    expect(TokenStore.getUser()?.use_categories).toBe(false);
    localStorage.setItem("user_data", JSON.stringify({ id: 1, use_areas: false, use_categories: true }));
    expect(TokenStore.getUser()?.use_categories).toBe(true);
  });

  it("throws for a user record that is not JSON", () => {
    localStorage.setItem("user_data", "{oops");
    expect(() => TokenStore.getUser()).toThrow();
  });

  it("sees tokens another window stored at the next read", () => {
    TokenStore.setTokens("A1", "R1");
    localStorage.setItem("access_token", "A2"); // as the other window's write would land
    expect(TokenStore.getAccessToken()).toBe("A2");
  });

  it.each([
    ["one hour left", makeToken("x", Math.floor(Date.now() / 1000) + 3600), false, false],
    ["three minutes left", makeToken("x", Math.floor(Date.now() / 1000) + 180), false, true],
    ["expired", makeToken("x", Math.floor(Date.now() / 1000) - 10), true, true],
    ["a middle part that is not base64url JSON", "a.%%%.c", true, true],
    ["a single part", "abc", true, true],
  ])("a token with %s", (_, token, expired, expiring) => {
    expect(TokenStore.isTokenExpired(token)).toBe(expired);
    expect(TokenStore.isTokenExpiringSoon(token)).toBe(expiring);
  });

  it("decodes UTF-8 claims of base64url tokens", () => {
    const claims = Buffer.from(JSON.stringify({ exp: 1, name: "Zoë ✓" })).toString("base64url");
    expect(TokenStore.decodeToken(`h.${claims}.s`)).toEqual({ exp: 1, name: "Zoë ✓" });
  });
});

describe("guarded storage", () => {
  it("counts a failed read as absent and ignores a failed write", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    expect(readLocal("access_token")).toBeNull();
    expect(() => writeLocal("access_token", "x")).not.toThrow();
    expect(() => TokenStore.setTokens("A", "R")).not.toThrow();
    expect(TokenStore.getAccessToken()).toBeNull();
  });
});
