import { describe, expect, it } from "vitest";
import { headingSlug } from "./slug";
import { mcpTools, referenceSections, toolRows } from "./reference";

describe("heading anchors", () => {
  it.each([
    ["2. Permissions", "2-permissions"],
    ["6. Writing time — time:write", "6-writing-time-timewrite"],
    ["7. Activities, categories and goals — structure:read / structure:write", "7-activities-categories-and-goals-structureread-structurewrite"],
    ["Versioning", "versioning"],
    ["8. The MCP server", "8-the-mcp-server"],
    ["Use `time/start/` (*now*)", "use-timestart-now"],
    ["  [Trim] me  ", "trim-me"],
    ["a -- b", "a-b"],
    ["snake_case and ~tilde~", "snakecase-and-tilde"],
  ])("%s → %s", (heading, slug) => {
    expect(headingSlug(heading)).toBe(slug);
  });

  it("gives the nine sections in order, each its own anchor", () => {
    const titles = referenceSections.map((s) => s.title);
    expect(titles).toEqual([
      "1. Getting a credential",
      "2. Permissions",
      "3. Refusals",
      "4. Conventions",
      "5. Reading time",
      "6. Writing time — time:write",
      "7. Activities, categories and goals — structure:read / structure:write",
      "8. The MCP server",
      "Versioning",
    ]);
    expect(new Set(titles.map(headingSlug)).size).toBe(titles.length);
  });
});

describe("the MCP tool table", () => {
  it("prints all 25 tools in two columns, 13 beside 12", () => {
    expect(mcpTools).toHaveLength(25);
    const rows = toolRows();
    expect(rows).toHaveLength(13);
    expect(rows[0]).toEqual([{ code: "where_my_time_went" }, { code: "time:read" }, { code: "delete_entry" }, { code: "time:write" }]);
    expect(rows[12]).toEqual([{ code: "split_entry" }, { code: "time:write" }, "", ""]);
  });
});
