import { describe, expect, it } from "vitest";
import { scopeLabel } from "@/foundation/scopes";
import { connectionScopes, localDate, tokenLine } from "./texts";

describe("scope labels", () => {
  it.each([
    ["time:read", "Read your tracked time"],
    ["time:write", "Record and correct your time"],
    ["structure:read", "Read your activities, categories and goals"],
    ["structure:write", "Change your activities, categories, goals and settings"],
    ["billing:read", "billing:read"],
    ["toString", "toString"],
  ])("%s reads %j", (scope, label) => {
    expect(scopeLabel(scope)).toBe(label);
  });

  it("joins a connection's scopes, an unknown one as its own name", () => {
    expect(connectionScopes({ scopes: ["time:read", "calendar:sync"] })).toBe("Read your tracked time · calendar:sync");
  });
});

describe("token rows", () => {
  const used = "2026-03-04T10:00:00Z";
  it.each([
    [{ hint: "x9Qa", scopes: ["time:read"], last_used_at: null, revoked_at: null }, "…x9Qa · 1 permission · never used"],
    [
      { hint: "x9Qa", scopes: ["time:read", "time:write"], last_used_at: used, revoked_at: null },
      `…x9Qa · 2 permissions · last used ${localDate(used, "en-GB")}`,
    ],
    [{ hint: "x9Qa", scopes: [], last_used_at: null, revoked_at: null }, "…x9Qa · 0 permissions · never used"],
    [{ hint: "x9Qa", scopes: ["time:read"], last_used_at: used, revoked_at: used }, `Revoked ${localDate(used, "en-GB")}`],
  ])("%j reads %j", (token, line) => {
    expect(tokenLine(token, "en-GB")).toBe(line);
  });
});
