// The reference of the service's public interface: the facts it states, as data. The page and the
// overview page render these tables; the prose around them is ours.
import type { Block, Run, Text } from "../kit/prose";
import { mcpServerUrl, publicApiBase, serviceOrigin } from "./addresses";

const c = (code: string): Run => ({ code });

export interface ReferenceSection {
  title: string;
  blocks: readonly Block[];
}

export const scopes: readonly { scope: string; allows: string; label: string }[] = [
  { scope: "time:read", allows: "read tracked time, totals, what is running, goal progress", label: "Read your tracked time" },
  { scope: "time:write", allows: "start, stop, switch, record a past stretch, correct one, divide one, remove one", label: "Record and correct your time" },
  { scope: "structure:read", allows: "read activities, categories and goals", label: "Read your activities, categories and goals" },
  { scope: "structure:write", allows: "create, change, delete and reorder them; change settings", label: "Change your activities, categories, goals and settings" },
];

export const refusalCodes: readonly (readonly [string, string, string])[] = [
  ["unauthenticated", "401", "the credential is unusable; issue a new one"],
  ["insufficient_scope", "403", "issue a credential with the scope named"],
  ["rate_limited", "429", "wait; the \u201cRetry-After\u201d header and the body say how long"],
  ["invalid_request", "400 or 409", "the request itself was wrong; the sentence says how"],
  ["not_found", "404", "nothing of that id belongs to this account"],
];

const list = (...names: string[]): Run[] => names.flatMap((name, i) => (i === 0 ? [c(name)] : [", ", c(name)]));

export const readEndpoints: readonly (readonly Text[])[] = [
  [
    ["GET ", c("time/summary/")],
    [c("from"), ", ", c("to"), " (both or neither; inclusive; neither = the account's today)"],
    [
      c("period"), " {", ...list("from", "to", "timezone"), "}, ", c("total_minutes"), ", ", c("uncategorised_minutes"), ", ",
      c("by_activity"), " [{", ...list("activity_id", "activity_name", "minutes"), "}], ",
      c("by_category"), " [{", ...list("category_id", "category_name", "minutes"), "}]",
    ],
  ],
  [
    ["GET ", c("time/entries/")],
    [c("from"), ", ", c("to"), "; ", c("limit"), " 1–1000 (default 500); ", c("offset"), " from 0; ", c("tag"), " (repeatable) or ", c("tags"), " as a comma list: entries carrying any of them"],
    [
      ...list("period", "total", "limit", "offset"), ", ", c("next_offset"), " (null at the end), ", c("entries"), " [{",
      ...list("entry_id", "activity_id", "activity_name", "started_at", "ended_at", "minutes", "note", "note_kept_with_activity"),
      ", ", c("tags"), " [{", ...list("tag_id", "name", "color"), "}], ", c("tags_kept_with_activity"), "}]",
    ],
  ],
  [
    ["GET ", c("time/current/")],
    "—",
    [c("running"), ": {", ...list("entry_id", "activity_id", "activity_name", "started_at", "minutes_so_far", "note", "note_kept_with_activity", "tags", "tags_kept_with_activity"), "} or null"],
  ],
  [
    ["GET ", c("goals/progress/")],
    [c("period"), " \u201cday\u201d (default), \u201cweek\u201d or \u201cmonth\u201d; ", c("date"), " any day inside it (default today)"],
    [c("period"), " {", ...list("type", "from", "to", "timezone"), "}, ", c("goals"), " [{", ...list("activity_id", "activity_name", "goal_type", "target_minutes", "tracked_minutes", "met"), "}]"],
  ],
];

export const writeEndpoints: readonly (readonly Text[])[] = [
  [["POST ", c("time/start/")], ["{", c("activity_id"), "}"], ["201 {", c("running"), ", ", c("already_running"), " false}; refused 400 (naming what runs) while a different activity runs; the running activity again: 200 with ", c("already_running"), " true"]],
  [["POST ", c("time/stop/")], "—", ["{", c("stopped"), "}; 400 when nothing runs, and 400 when the stretch was too short to keep (it is discarded)"]],
  [["POST ", c("time/switch/")], ["{", c("activity_id"), "}"], ["{", c("stopped"), " or null, ", c("running"), "}; ", c("stopped"), " is null when the previous stretch was too short and was changed in place"]],
  [
    ["POST ", c("time/entries/record/")],
    ["{", ...list("activity_id", "started_at", "ended_at", "note", "note_kept_with_activity"), "}"],
    ["201 {", c("entry"), ", ", c("merged_entry_ids"), "}; refused with ", c("invalid_request"), " and ", c("conflicts"), " [{", ...list("entry_id", "activity_id", "activity_name"), "}] when it overlaps recorded time (touching is allowed), when the end is not after the start, when shorter than one second, or when in the future (a few seconds ahead is pulled back to now)"],
  ],
  [
    ["PATCH ", c("time/entries/<entry_id>/")],
    ["any of ", ...list("activity_id", "started_at", "ended_at", "note", "note_kept_with_activity", "tags", "tags_kept_with_activity"), " (at least one)"],
    ["{", ...list("entry", "merged_entry_ids", "removed_entry_ids"), "}; an absent ", c("note"), " or ", c("tags"), " keeps the value, \u201c\u201d or [] clears it; setting ", c("ended_at"), " on the running entry is refused"],
  ],
  [
    ["POST ", c("time/entries/<entry_id>/split/")],
    ["{", ...list("at", "activity_id", "note", "tags"), ", optional ", ...list("first_activity_id", "first_note", "first_tags"), "}"],
    ["{", ...list("first_entry", "second_entry", "merged_entry_ids"), "}; the later part takes the named activity, ", c("note"), " defaults to empty, ", c("tags"), " to the stretch's; splitting the running entry leaves the later part running; refused when ", c("at"), " is at or outside the entry's ends, when a part would be shorter than one second, or when both parts would be alike in activity, note and tags"],
  ],
  [["DELETE ", c("time/entries/<entry_id>/")], "—", "204; nothing is merged afterwards; removing the running entry leaves nothing running"],
];

export const structureEndpoints: readonly (readonly Text[])[] = [
  [
    ["GET ", c("activities/")],
    [c("activities"), " [{", ...list("activity_id", "name", "icon", "color", "trackable", "parent_id"), ", ", c("categories"), " [{", ...list("category_id", "category_name", "percentage"), "}], ", c("goal"), " {", ...list("goal_type", "target_minutes", "period_type", "custom_schedule"), "}}] in the user's arranged order"],
  ],
  [
    ["POST ", c("activities/"), ", PATCH ", c("activities/<id>/")],
    ["the same body; category percentages total exactly 100, each 1–100, no category twice; ", c("parent_id"), " nests (cycles refused); ", c("goal"), " null removes the goal, an absent key keeps it; ", c("period_type"), " \u201cdaily\u201d, \u201cworkday\u201d, \u201cweekend\u201d, \u201cweekly\u201d or \u201cmonthly\u201d — the last two require a ", c("custom_schedule"), ", the first three refuse one"],
  ],
  [["GET ", c("activities/<id>/")], ["deletion preview {", ...list("activity_count", "entry_count", "minutes"), "}"]],
  [["DELETE ", c("activities/<id>/"), " with ", c("confirm=true")], ["deletes the activity and everything nested under it; without ", c("confirm=true"), ": 409 with the preview"]],
  [["POST ", c("activities/<id>/move/")], ["{", c("parent_id"), ", ", c("position"), " (0-based among the new siblings)} → the whole list in its new order"]],
  [
    [c("categories/"), " (GET, POST), ", c("categories/<id>/"), " (PATCH, DELETE), ", c("categories/<id>/move/"), " (POST {", c("position"), "})"],
    [c("categories"), " [{", ...list("category_id", "name", "color"), "}]; a category still given to a visible activity is not deleted"],
  ],
  [
    [c("tags/"), " (GET, POST), ", c("tags/<id>/"), " (GET preview, PATCH, DELETE)"],
    [c("tags"), " [{", ...list("tag_id", "name", "color"), "}]; a name has at most 30 characters and is unique per account ignoring case; a missing colour is taken from the activity palette; preview {", ...list("tag_id", "name", "color", "entry_count", "would_join_entries"), "}; DELETE answers {", ...list("deleted", "entries_changed", "merged_entry_ids"), "}"],
  ],
  [["GET, PATCH ", c("settings/")], ["{", ...list("notes_enabled", "tags_enabled", "timezone"), "}; the first two writable, ", c("timezone"), " read-only"]],
];

export const mcpTools: readonly (readonly [string, string])[] = [
  ["where_my_time_went", "time:read"],
  ["list_time_entries", "time:read"],
  ["goal_progress", "time:read"],
  ["what_is_running", "time:read"],
  ["list_activities", "structure:read"],
  ["list_categories", "structure:read"],
  ["list_tags", "structure:read"],
  ["start_tracking", "time:write"],
  ["stop_tracking", "time:write"],
  ["switch_activity", "time:write"],
  ["record_past_time", "time:write"],
  ["correct_entry", "time:write"],
  ["split_entry", "time:write"],
  ["delete_entry", "time:write"],
  ["create_activity", "structure:write"],
  ["update_activity", "structure:write"],
  ["move_activity", "structure:write"],
  ["delete_activity", "structure:write"],
  ["create_category", "structure:write"],
  ["update_category", "structure:write"],
  ["move_category", "structure:write"],
  ["delete_category", "structure:write"],
  ["create_tag", "structure:write"],
  ["update_tag", "structure:write"],
  ["delete_tag", "structure:write"],
];

/** The tool table in two columns, as it is printed: the first 13 tools beside the other 12. */
export function toolRows(): Text[][] {
  const half = Math.ceil(mcpTools.length / 2);
  return Array.from({ length: half }, (_, i) => {
    const right = mcpTools[i + half];
    return [c(mcpTools[i][0]), c(mcpTools[i][1]), right ? c(right[0]) : "", right ? c(right[1]) : ""];
  });
}

/** "What you can call": the summary of the overview page (paths under "/api/v1/"). */
export const summaryTable: readonly (readonly [string, string, string])[] = [
  ["GET", "/time/summary/", "Totals for a period, by activity and by category"],
  ["GET", "/time/entries/", "The entries of a period, a page at a time, filterable by tag"],
  ["GET", "/time/current/", "What is running now"],
  ["GET", "/goals/progress/", "Progress on your goals"],
  ["POST", "/time/start/, /stop/, /switch/", "Control the timer"],
  ["POST", "/time/entries/record/", "Record time that has already passed"],
  ["PATCH", "/time/entries/{id}/ and /split/", "Correct an entry, or divide it in two"],
  ["GET, POST", "/activities/, /categories/, /tags/", "Read and create your structure, then change, move or delete it"],
  ["GET", "/settings/", "Your settings"],
];

export const referenceSections: readonly ReferenceSection[] = [
  {
    title: "1. Getting a credential",
    blocks: [
      { p: ["Every request carries a credential in the ", c("Authorization"), " header: ", c("Authorization: Bearer <value>"), ". There are two kinds."] },
      {
        list: [
          [
            { strong: "Personal access tokens" },
            ", for your own software. Make one in the app's settings (the section \u201cAI & API\u201d, \u201cPersonal access tokens\u201d) with a name and the permissions it needs. The value is shown once: the service keeps only its SHA-256 digest, so it cannot show it again. A token is a two-letter product prefix and an underscore followed by 43 URL-safe characters. An account holds at most 20 live tokens; revoking one leaves the others working.",
          ],
          [
            { strong: "OAuth" },
            ", for software acting for a user. The client registers itself (RFC 7591), sends the user to the service's approval page, and exchanges the one-time code it gets back for an access token.",
          ],
        ],
      },
      { p: "A missing header and an unknown, malformed or revoked token all get 401 with the same sentence." },
    ],
  },
  {
    title: "2. Permissions",
    blocks: [
      { p: "A credential carries one or more of four scopes:" },
      { table: { head: ["Scope", "Allows"], rows: scopes.map((s) => [c(s.scope), s.allows]) } },
      { p: ["A request outside the credential's scopes is refused 403 with code ", c("insufficient_scope"), " and a ", c("required_scope"), " field naming the missing scope."] },
    ],
  },
  {
    title: "3. Refusals",
    blocks: [
      {
        p: [
          "A refusal is a JSON body with ", c("error"), " (a sentence for people) and ", c("code"), " (for programs), sometimes with more fields: ",
          c("conflicts"), " (an overlapping write), ", c("limit_days"), " (an over-long period), ", c("field"), " (a malformed parameter), ", c("required_scope"), ".",
        ],
      },
      { table: { head: ["code", "Status", "Meaning"], rows: refusalCodes.map(([code, status, meaning]) => [c(code), status, meaning]) } },
    ],
  },
  {
    title: "4. Conventions",
    blocks: [
      {
        list: [
          "JSON in and out only.",
          "Instants are ISO 8601 in UTC ending \u201cZ\u201d; a timestamp you send may carry any offset.",
          ["Dates (\u201cYYYY-MM-DD\u201d) are the account's calendar dates in the account's time zone, and every period answer repeats ", c("period.timezone"), "."],
          "Durations are minutes rounded to one decimal.",
          ["Activity and category ids are per account, start at 1 and are never reused; ", c("entry_id"), " is global."],
          "Rate limit: 120 requests a minute per account (not per credential).",
          ["A period may span at most 366 days; a longer one is refused with ", c("limit_days"), "."],
        ],
      },
    ],
  },
  {
    title: "5. Reading time",
    blocks: [
      { p: ["Scope ", c("time:read"), "."] },
      { table: { head: ["Endpoint", "Parameters", "Answer"], rows: readEndpoints } },
      {
        list: [
          ["An activity in several categories splits its minutes by its percentages, and ", c("uncategorised_minutes"), " makes the categories add up to the total."],
          ["An entry overlapping the window is clipped to it (", c("entry_id"), " stays the whole entry's)."],
          ["A running entry has ", c("ended_at"), " null and counts up to now."],
          "A tag filter is refused while the account has tags switched off.",
          "An \u201cexact\u201d goal counts as met within one minute either way.",
        ],
      },
    ],
  },
  {
    title: "6. Writing time — time:write",
    blocks: [
      { table: { head: ["Endpoint", "Body", "Answer and rules"], rows: writeEndpoints } },
      {
        p: [
          "Two neighbouring stretches of one activity are joined only where their notes and tags match (", c("merged_entry_ids"),
          " names the entries absorbed). A stretch carries up to five tags through this interface, given as ids from the tag list; writing tags is refused while tags are switched off, and notes (at most 500 characters, line breaks kept) while notes are switched off.",
        ],
      },
    ],
  },
  {
    title: "7. Activities, categories and goals — structure:read / structure:write",
    blocks: [
      { p: ["Reading needs ", c("structure:read"), ", changing ", c("structure:write"), "."] },
      { table: { head: ["Endpoint", "Content"], rows: structureEndpoints } },
    ],
  },
  {
    title: "8. The MCP server",
    blocks: [
      { p: ["One address, ", c(mcpServerUrl), ": Streamable HTTP with JSON-RPC, protocol revision \u201c2026-07-28\u201d."] },
      {
        p: [
          "The assistant finds the authorization server from the ", c("WWW-Authenticate"), " header of its first unauthenticated request. Metadata lies at the host root: GET ",
          c(`${serviceOrigin}/.well-known/oauth-protected-resource`), " (RFC 9728) and GET ", c(`${serviceOrigin}/.well-known/oauth-authorization-server`),
          " (RFC 8414). Registration is POST ", c("/api/oauth/register/"), " (RFC 7591), then ", c("/api/oauth/authorize/"), " and ", c("/api/oauth/token/"), ".",
        ],
      },
      { p: "PKCE with S256 is required, the redirect address is fixed at registration, and an authorization code is used once, by its own client only: a reused code ends the tokens it produced." },
      { p: "The 25 tools:" },
      { table: { head: ["Tool", "Scope", "Tool", "Scope"], rows: toolRows() } },
      {
        list: [
          [c("correct_entry"), " also changes an entry's activity."],
          [c("delete_activity"), " and ", c("delete_tag"), " answer a preview (for a tag, how many stretches carry it and how many would be joined) when called without confirmation; ", c("delete_entry"), " has no preview."],
          "The account settings have no tool: use the settings endpoint.",
        ],
      },
      { p: "In the app, the settings section \u201cAI & API\u201d shows this address with a copy control, steps for each assistant and example requests, and lists your connections, which you can withdraw there." },
    ],
  },
  {
    title: "Versioning",
    blocks: [
      { p: "Inside v1, new fields, endpoints, tools and refusal codes may appear; treat a code you do not know by its HTTP status. The meaning and name of a field, the shape of an answer and the conditions of a refusal do not change: such a change is a new version." },
    ],
  },
];

export const referenceIntro: readonly Block[] = [
  {
    p: [
      "The public interface of the service, for the programs you write yourself: a versioned REST interface at ", c(publicApiBase),
      ", and an MCP server for assistants at ", c(mcpServerUrl), ". Both act only on the account whose credential they are given. They are separate from the private endpoints the apps use, which a public credential cannot reach.",
    ],
  },
];
