// The two files the service produces on request, downloaded with the user's sign-in: a spreadsheet of
// one period's entries and a JSON copy of the account. The requests go around the API client (their
// answers are files, not JSON) but share its headers, its API base and its one token refresh.
import { apiClient, clientHeaders } from "../api/client";
import { TokenStore } from "../session/tokenStore";

export type ExportPeriodType = "day" | "week" | "month" | "quarter" | "year" | "custom";

export interface ExportPeriod {
  periodType: ExportPeriodType;
  /** "yyyy-MM-dd", for every type but "custom". */
  date?: string;
  /** "yyyy-MM-dd", for "custom"; each may be absent. */
  startDate?: string;
  endDate?: string;
  /** 0 = Sunday … 6. */
  weekStartDay?: number;
}

export type Separator = "comma" | "semicolon";

export interface DownloadedFile {
  blob: Blob;
  filename: string;
}

export interface DownloadOptions {
  fetch?: typeof fetch;
  /** Aborts the download (the page that asked went away). */
  signal?: AbortSignal;
}

export interface EntriesCsvOptions extends DownloadOptions {
  separator?: Separator;
}

/** The service refused an export. */
export class ExportError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = "ExportError";
    this.status = status;
  }
}

export const tooManyExportsText = "Too many exports for now. Try again a little later.";
export const exportFailedText = "The export could not be produced.";
export const exportTooSlowText = "The export is taking too long. Try again a little later.";

/** How long one export request may take before it is given up. A big account copy takes a while. */
export const exportTimeoutMs = 120_000;

/** The separator for the web view's locale: "semicolon" where the decimal mark is a comma. */
export function separatorForLocale(locale?: string): Separator {
  try {
    const parts = new Intl.NumberFormat(locale).formatToParts(1.5);
    const mark = parts.find((p) => p.type === "decimal")?.value ?? ".";
    return mark === "," ? "semicolon" : "comma";
  } catch {
    return "semicolon";
  }
}

/** The query of `export/entries.csv`, keys in the order the service documents. */
export function entriesQuery(period: ExportPeriod, separator: Separator): string {
  const q = new URLSearchParams();
  q.append("period_type", period.periodType);
  if (period.periodType === "custom") {
    if (period.startDate) q.append("start_date", period.startDate);
    if (period.endDate) q.append("end_date", period.endDate);
  } else if (period.date) {
    q.append("date", period.date);
  }
  if (period.weekStartDay !== undefined) q.append("week_start_day", String(period.weekStartDay));
  q.append("separator", separator);
  return q.toString();
}

/**
 * The file name a "Content-Disposition" header gives, or null when it gives none or one that is not a
 * plain name: one that holds a slash or a backslash or climbs with "..".
 */
export function dispositionFileName(header: string | null): string | null {
  if (!header) return null;
  const match = /filename="?([^";]*)/i.exec(header);
  const name = match?.[1].trim() ?? "";
  if (name === "" || name.includes("/") || name.includes("\\") || name.includes("..")) return null;
  return name;
}

/** The spreadsheet's name when the service gives none that can be used. */
export function entriesFallbackName(period: ExportPeriod): string {
  const stem =
    period.periodType === "custom"
      ? [period.startDate, period.endDate].filter((d): d is string => !!d).join("-")
      : (period.date ?? "");
  return stem ? `quenlo-${stem}.csv` : "quenlo.csv";
}

/** The account copy's name when the service gives none that can be used: today's date in UTC. */
export function accountFallbackName(now: Date = new Date()): string {
  return `quenlo-account-${now.toISOString().slice(0, 10)}.json`;
}

function headersWith(token: string | null): Record<string, string> {
  const headers = clientHeaders();
  return token ? { ...headers, Authorization: `Bearer ${token}` } : headers;
}

/** The text a refused export shows: the body's `error`, else its `detail`, else the fixed texts. */
export async function refusalOf(response: Response): Promise<ExportError> {
  let text: unknown = null;
  try {
    const body = JSON.parse(await response.text()) as Record<string, unknown> | null;
    if (body && typeof body === "object") {
      text = body.error !== undefined && body.error !== null && body.error !== "" ? body.error : body.detail;
    }
  } catch {
    text = null;
  }
  if (typeof text === "string" && text.trim() !== "") return new ExportError(text, response.status);
  return new ExportError(response.status === 429 ? tooManyExportsText : exportFailedText, response.status);
}

async function download(path: string, options: DownloadOptions, fallbackName: () => string): Promise<DownloadedFile> {
  const fetchFn = options.fetch ?? fetch;
  const url = apiClient.getBaseURL() + path;
  // One time limit for the whole download, both tries and the refresh between them included.
  const limit = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    limit.abort();
  }, exportTimeoutMs);
  const outer = options.signal;
  const onAbort = () => limit.abort(outer?.reason);
  if (outer?.aborted) limit.abort(outer.reason);
  else outer?.addEventListener("abort", onAbort, { once: true });
  const send = () =>
    fetchFn(url, { method: "GET", headers: headersWith(TokenStore.getAccessToken()), cache: "no-store", signal: limit.signal });
  try {
    let response = await send();
    if (response.status === 401 && (await apiClient.refreshToken())) response = await send();
    if (!response.ok) throw await refusalOf(response);
    const blob = await response.blob();
    const filename = dispositionFileName(response.headers.get("Content-Disposition")) ?? fallbackName();
    return { blob, filename };
  } catch (error) {
    if (timedOut) throw new Error(exportTooSlowText);
    throw error;
  } finally {
    clearTimeout(timer);
    outer?.removeEventListener("abort", onAbort);
  }
}

/** The spreadsheet of one period's entries; throws `ExportError` when the service refuses it. */
export function downloadEntriesCsv(period: ExportPeriod, options: EntriesCsvOptions = {}): Promise<DownloadedFile> {
  const query = entriesQuery(period, options.separator ?? separatorForLocale());
  return download(`export/entries.csv${query ? `?${query}` : ""}`, options, () => entriesFallbackName(period));
}

/** The JSON copy of everything the account holds; throws `ExportError` when the service refuses it. */
export function downloadAccountExport(options: DownloadOptions = {}): Promise<DownloadedFile> {
  return download("export/account.json", options, () => accountFallbackName());
}
