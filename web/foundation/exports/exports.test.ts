// Exports: the file name from the answer, the fallbacks, the separator and the query, the refusal
// texts; the downloads against a real server on loopback (headers, one refresh, bytes unchanged, the
// time limit); and the save through the shell's dialog and file plugin (the fake shell). Blobs are
// Node's, as fetch gives them (jsdom's have no `arrayBuffer`).
import { Blob as NodeBlob } from "node:buffer";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../shell/fake";
import { json, makeToken, startLoopbackServer, type LoopbackServer } from "../testing/loopbackServer";
import type { ExportPeriod } from "./download";

let server: LoopbackServer;
beforeAll(async () => {
  server = await startLoopbackServer();
});
afterAll(async () => {
  await server.close();
});
beforeEach(() => {
  localStorage.clear();
  server.log.length = 0;
});
afterEach(() => {
  vi.useRealTimers();
});

/** Fresh modules (the client's refresh is page-wide state), pointed at the loopback server. */
async function fresh() {
  vi.resetModules();
  const exports = await import("./index");
  const { apiClient } = await import("../api/client");
  const { TokenStore } = await import("../session/tokenStore");
  vi.spyOn(apiClient, "getBaseURL").mockReturnValue(server.base);
  return { ...exports, TokenStore };
}

const OLD = makeToken("old");
const NEW = makeToken("new");
const BOM_CSV = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from("Date;Activity\r\n2024-03-01;Läsen\r\n")]);

describe("names, separator and query", () => {
  it("takes the file name from Content-Disposition unless it leads anywhere but the chosen folder", async () => {
    const { dispositionFileName } = await fresh();
    const cases: [string | null, string | null][] = [
      ['attachment; filename="quenlo-entries-2024-03-01.csv"', "quenlo-entries-2024-03-01.csv"],
      ["attachment; filename=plain.csv; size=3", "plain.csv"],
      ['ATTACHMENT; FILENAME="  spaced.csv  "', "spaced.csv"],
      ['attachment; filename="../../.bashrc"', null],
      ['attachment; filename="..csv"', null],
      ['attachment; filename="dir/name.csv"', null],
      ['attachment; filename="C:\\Users\\name.csv"', null],
      ['attachment; filename=""', null],
      ["attachment", null],
      [null, null],
    ];
    for (const [header, name] of cases) expect(dispositionFileName(header), String(header)).toBe(name);
  });

  it("falls back to a name of the period, and to the UTC date for the account copy", async () => {
    const { entriesFallbackName, accountFallbackName } = await fresh();
    const cases: [ExportPeriod, string][] = [
      [{ periodType: "week", date: "2024-03-04" }, "quenlo-2024-03-04.csv"],
      [{ periodType: "custom", startDate: "2024-03-01", endDate: "2024-03-09" }, "quenlo-2024-03-01-2024-03-09.csv"],
      [{ periodType: "custom", startDate: "2024-03-01" }, "quenlo-2024-03-01.csv"],
      [{ periodType: "custom" }, "quenlo.csv"],
      [{ periodType: "day" }, "quenlo.csv"],
    ];
    for (const [period, name] of cases) expect(entriesFallbackName(period)).toBe(name);
    // 00:30 on 2 March in Tokyo is still 1 March in UTC
    expect(accountFallbackName(new Date("2024-03-01T15:30:00Z"))).toBe("quenlo-account-2024-03-01.json");
  });

  it("asks for semicolons where the decimal mark is a comma", async () => {
    const { separatorForLocale } = await fresh();
    const cases: [string, string][] = [
      ["de-DE", "semicolon"],
      ["fr-FR", "semicolon"],
      ["en-US", "comma"],
      ["en-GB", "comma"],
      ["C", "semicolon"], // no locale the formatter takes
    ];
    for (const [locale, separator] of cases) expect(separatorForLocale(locale), locale).toBe(separator);
  });

  it("builds the query with its keys in order", async () => {
    const { entriesQuery } = await fresh();
    const cases: [ExportPeriod, string][] = [
      [{ periodType: "week", date: "2024-03-04", weekStartDay: 0 }, "period_type=week&date=2024-03-04&week_start_day=0&separator=comma"],
      [
        { periodType: "custom", startDate: "2024-03-01", endDate: "2024-03-09", date: "2024-01-01" },
        "period_type=custom&start_date=2024-03-01&end_date=2024-03-09&separator=comma",
      ],
      [{ periodType: "custom", endDate: "2024-03-09" }, "period_type=custom&end_date=2024-03-09&separator=comma"],
      [{ periodType: "day" }, "period_type=day&separator=comma"],
    ];
    for (const [period, query] of cases) expect(entriesQuery(period, "comma")).toBe(query);
  });
});

describe("downloads", () => {
  it("sends the client headers and the token, and keeps the bytes as the service sent them", async () => {
    const { downloadEntriesCsv, TokenStore } = await fresh();
    TokenStore.setTokens(OLD, "r1");
    server.handle((_req, res) => {
      res.writeHead(200, { "Content-Type": "text/csv; charset=utf-8", "Content-Disposition": 'attachment; filename="week.csv"' });
      res.end(BOM_CSV);
    });
    const file = await downloadEntriesCsv({ periodType: "week", date: "2024-03-04", weekStartDay: 1 }, { separator: "semicolon" });
    expect(file.filename).toBe("week.csv");
    expect(Buffer.from(await file.blob.arrayBuffer()).equals(BOM_CSV)).toBe(true);
    const [req] = server.log;
    expect(req.path).toBe("export/entries.csv?period_type=week&date=2024-03-04&week_start_day=1&separator=semicolon");
    expect(req.headers.authorization).toBe(`Bearer ${OLD}`);
    expect(req.headers["x-client-version"]).toBe("2.17.0");
    expect(req.headers["x-client-surface"]).toBe("app");
    expect(req.headers["x-client-type"]).toBe("web");
  });

  it("refreshes a refused sign-in once and repeats the request once", async () => {
    const cases = [
      // [what the refresh answers, what the repeat answers, expected outcome]
      { refresh: 200, repeat: 200, outcome: "file", requests: 2 },
      { refresh: 200, repeat: 401, outcome: 401, requests: 2 },
      { refresh: 401, repeat: null, outcome: 401, requests: 1 },
    ] as const;
    for (const c of cases) {
      const { downloadAccountExport, ExportError, TokenStore } = await fresh();
      vi.spyOn(console, "error").mockImplementation(() => {});
      TokenStore.setTokens(OLD, "r1");
      server.log.length = 0;
      let exports = 0;
      server.handle((req, res) => {
        if (req.path === "token/refresh/") return json(res, c.refresh, c.refresh === 200 ? { access: NEW } : { detail: "Token is invalid" });
        exports++;
        if (exports === 1 || c.repeat === 401) return json(res, 401, { detail: "Given token not valid for any token type" });
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end('{"ok":true}');
      });
      const outcome = await downloadAccountExport().then(
        (file) => file,
        (error: unknown) => error,
      );
      const sent = server.log.filter((r) => r.path === "export/account.json");
      expect(sent, JSON.stringify(c)).toHaveLength(c.requests);
      expect(server.log.filter((r) => r.path === "token/refresh/")).toHaveLength(1);
      if (c.outcome === "file") {
        expect(sent[1].headers.authorization).toBe(`Bearer ${NEW}`);
        expect(await (outcome as { blob: Blob }).blob.text()).toBe('{"ok":true}');
        // no usable name in the answer: the account copy's own
        expect((outcome as { filename: string }).filename).toMatch(/^quenlo-account-\d{4}-\d{2}-\d{2}\.json$/);
      } else {
        expect(outcome).toBeInstanceOf(ExportError);
        expect((outcome as InstanceType<typeof ExportError>).status).toBe(401);
        expect((outcome as Error).message).toBe("Given token not valid for any token type");
        // the export signs nobody out
        expect(TokenStore.getRefreshToken()).toBe("r1");
      }
    }
  });

  it("turns refusals into the service's text or its own", async () => {
    const { downloadEntriesCsv, ExportError } = await fresh();
    const cases: [number, string, string][] = [
      [429, JSON.stringify({ detail: "Request was throttled." }), "Request was throttled."],
      [429, "", "Too many exports for now. Try again a little later."],
      [429, JSON.stringify({ error: "", detail: "  " }), "Too many exports for now. Try again a little later."],
      [400, JSON.stringify({ error: "Pick a shorter range.", detail: "ignored" }), "Pick a shorter range."],
      [400, JSON.stringify({ error: null, detail: "Date has wrong format." }), "Date has wrong format."],
      [403, JSON.stringify({ error: { code: 1 } }), "The export could not be produced."],
      [500, "<html>Server Error</html>", "The export could not be produced."],
    ];
    for (const [status, body, text] of cases) {
      server.handle((_req, res) => {
        res.writeHead(status, { "Content-Type": body.startsWith("{") ? "application/json" : "text/html" });
        res.end(body);
      });
      const error = await downloadEntriesCsv({ periodType: "day", date: "2024-03-01" }).catch((e: unknown) => e);
      expect(error).toBeInstanceOf(ExportError);
      expect((error as Error).message, `${status} ${body}`).toBe(text);
      expect((error as InstanceType<typeof ExportError>).status).toBe(status);
    }
  });

  it("gives up a download that takes too long, and one whose page went away", async () => {
    const { downloadEntriesCsv, exportTimeoutMs } = await fresh();
    server.handle(() => {}); // never answers
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const slow = downloadEntriesCsv({ periodType: "day" }).catch((e: unknown) => e);
    await vi.waitFor(() => expect(server.log).toHaveLength(1));
    await vi.advanceTimersByTimeAsync(exportTimeoutMs);
    expect(((await slow) as Error).message).toBe("The export is taking too long. Try again a little later.");
    vi.useRealTimers();

    const page = new AbortController();
    const left = downloadEntriesCsv({ periodType: "day" }, { signal: page.signal }).catch((e: unknown) => e);
    await vi.waitFor(() => expect(server.log).toHaveLength(2));
    page.abort();
    expect(((await left) as Error).name).toBe("AbortError");
  });
});

describe("saving in the desktop shell", () => {
  it("proposes the name with its filter and writes the bytes unchanged; a cancelled dialog writes nothing", async () => {
    const { saveExportFile } = await fresh();
    const shell = installFakeShell();
    try {
      const cases = [
        { filename: "week.csv", filters: [{ name: "Spreadsheet", extensions: ["csv"] }] },
        { filename: "quenlo-account-2024-03-01.json", filters: [{ name: "JSON", extensions: ["json"] }] },
        { filename: "notes.txt", filters: [] },
      ];
      for (const c of cases) {
        shell.saveAnswer = `/home/user/${c.filename}`;
        const blob = new NodeBlob([BOM_CSV]) as unknown as Blob;
        expect(await saveExportFile({ blob, filename: c.filename })).toBe("saved");
        const dialog = shell.calls.filter((x) => x.command === "plugin:dialog|save").at(-1)!;
        expect(dialog.args).toEqual({ options: { defaultPath: c.filename, filters: c.filters } });
        expect(Buffer.from(shell.files.get(`/home/user/${c.filename}`)!).equals(BOM_CSV)).toBe(true);
      }
      shell.saveAnswer = null;
      const writes = shell.calls.filter((x) => x.command === "plugin:fs|write_file").length;
      expect(await saveExportFile({ blob: new NodeBlob(["x"]) as unknown as Blob, filename: "week.csv" })).toBe("cancelled");
      expect(shell.calls.filter((x) => x.command === "plugin:fs|write_file")).toHaveLength(writes);

      // a refused write rejects with the shell's text as an error's message
      shell.saveAnswer = "/home/user/locked.csv";
      shell.handle("plugin:fs|write_file", () => {
        throw "Permission denied";
      });
      await expect(saveExportFile({ blob: new NodeBlob(["x"]) as unknown as Blob, filename: "locked.csv" })).rejects.toThrow("Permission denied");
    } finally {
      shell.uninstall();
    }
  });
});
