// The one client of the service's HTTP API. Every endpoint method goes through `request`: headers, the
// 10-second limit, one shared token refresh with a single repeat, error answers turned into `ApiError`,
// the upgrade block (426), the rate-limit notice (429) and the end of an expired session.
import { isForceOffline, setApiReachable } from "../connectivity";
import { deviceTimeZone } from "../format";
import { pageLocation } from "../navigation";
import { TokenStore } from "../session/tokenStore";
import { settings } from "../settings";
import { clientHeaders, clientType, resolveApiBase } from "./base";
import {
  getUpgradeRequired,
  isRateLimitBody,
  noteRateLimit,
  raiseUpgradeRequired,
  rateLimitCode,
  retryAfterFrom,
} from "./limits";
import type {
  AccessToken,
  Activity,
  ActivityPayload,
  Agreements,
  Area,
  AssistantConnection,
  AuthResponse,
  CategoryPayload,
  CreatedEntry,
  DeviceCodeLookup,
  EntryChange,
  StatisticsHistory,
  StatisticsResponse,
  SupportThread,
  SyncOfflineRequest,
  SyncOfflineResult,
  Tag,
  TermsText,
  TilePosition,
  TimeEntry,
  UserProfile,
} from "./records";

export { clientHeaders, clientType, clientVersion, platformFromUserAgent, resolveApiBase } from "./base";
export {
  defaultUpgradeDetail,
  getRateLimitNotice,
  getRateLimitWindow,
  getUpgradeRequired,
  isRateLimitBody,
  noteRateLimit,
  raiseUpgradeRequired,
  rateLimitText,
  retryAfterFrom,
  subscribeRateLimit,
  subscribeUpgradeRequired,
  useRateLimitNotice,
  useUpgradeRequired,
  type RateLimitKind,
  type RateLimitNotice,
  type RateLimitWindow,
} from "./limits";
export { isDesktopShell } from "../shell";

export const requestTimeoutMs = 10_000;
export const sessionExpiredEvent = "auth:session-expired";

/** Keys searched first, in this order, for the text of an error answer. */
export const errorKeys = [
  "detail",
  "message",
  "error",
  "non_field_errors",
  "email",
  "password",
  "password_confirm",
  "password_confirmation",
  "username",
] as const;

export type FieldErrors = Record<string, unknown>;

export class ApiError extends Error {
  readonly status: number;
  /** The whole parsed body of the answer, when it parsed. */
  readonly fieldErrors?: FieldErrors;
  code?: typeof rateLimitCode;
  retryAfterSeconds?: number;

  constructor(message: string, status: number, fieldErrors?: FieldErrors) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    if (fieldErrors !== undefined) this.fieldErrors = fieldErrors;
  }
}

export class SessionExpiredError extends Error {
  constructor() {
    super("Session expired");
    this.name = "SessionExpiredError";
  }
}

/**
 * The request never reached the service: the web view's fetch failed (or the developer switch forces
 * offline). Still a type error with the web view's message, so callers that test for one keep working.
 */
export class NetworkFailureError extends TypeError {
  readonly transport = true;

  constructor(message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.name = "NetworkFailureError";
  }
}

/** No answer came within the time limit; the message is "Request timeout: " and the path. */
export class RequestTimeoutError extends Error {
  readonly transport = true;
  readonly timeout = true;
  readonly path: string;

  constructor(path: string) {
    super(`Request timeout: ${path}`);
    this.name = "RequestTimeoutError";
    this.path = path;
  }
}

/** True for a failure that means the request did not get through (no answer, or none in time). */
export function isTransportFailure(error: unknown): error is NetworkFailureError | RequestTimeoutError {
  return error instanceof NetworkFailureError || error instanceof RequestTimeoutError;
}

export function isSessionExpiredError(error: unknown): boolean {
  return error instanceof SessionExpiredError || (error instanceof Error && error.name === "SessionExpiredError");
}

/** The first non-empty text in a JSON value, searching lists and objects up to four levels deep. */
export function firstErrorText(value: unknown, depth = 0): string {
  if (depth > 4) return "";
  if (typeof value === "string") return value;
  if (Array.isArray(value)) {
    for (const item of value) {
      const text = firstErrorText(item, depth + 1);
      if (text) return text;
    }
    return "";
  }
  if (value !== null && typeof value === "object") {
    for (const item of Object.values(value)) {
      const text = firstErrorText(item, depth + 1);
      if (text) return text;
    }
  }
  return "";
}

/** The text to show for an error body: the known keys first, then any value; empty when none. */
export function errorTextOfBody(body: unknown): string {
  if (typeof body === "string") return body;
  if (body === null || typeof body !== "object") return "";
  const record = body as Record<string, unknown>;
  for (const key of errorKeys) {
    const text = firstErrorText(record[key], 0);
    if (text) return text;
  }
  for (const value of Object.values(record)) {
    const text = firstErrorText(value, 0);
    if (text) return text;
  }
  return "";
}

// HTTP/2 answers carry no reason phrase, so the web view's status text is empty there.
const reasonPhrases: Record<number, string> = {
  400: "Bad Request", 401: "Unauthorized", 402: "Payment Required", 403: "Forbidden", 404: "Not Found",
  405: "Method Not Allowed", 406: "Not Acceptable", 407: "Proxy Authentication Required", 408: "Request Timeout",
  409: "Conflict", 410: "Gone", 411: "Length Required", 412: "Precondition Failed", 413: "Content Too Large",
  414: "URI Too Long", 415: "Unsupported Media Type", 416: "Range Not Satisfiable", 417: "Expectation Failed",
  418: "I'm a teapot", 421: "Misdirected Request", 422: "Unprocessable Content", 423: "Locked",
  424: "Failed Dependency", 425: "Too Early", 426: "Upgrade Required", 428: "Precondition Required",
  429: "Too Many Requests", 431: "Request Header Fields Too Large", 451: "Unavailable For Legal Reasons",
  500: "Internal Server Error", 501: "Not Implemented", 502: "Bad Gateway", 503: "Service Unavailable",
  504: "Gateway Timeout", 505: "HTTP Version Not Supported", 506: "Variant Also Negotiates",
  507: "Insufficient Storage", 508: "Loop Detected", 510: "Not Extended", 511: "Network Authentication Required",
};

export function statusTextOf(status: number, statusText: string): string {
  return statusText || reasonPhrases[status] || "";
}

/** wss for an https base, else ws; the host part of the base and "/ws/time-tracking/". */
export function realtimeEndpoint(base: string): string {
  const scheme = base.startsWith("https") ? "wss" : "ws";
  const host = base.replace(/^https?:\/\//, "").replace(/\/api\/?$/, "");
  return `${scheme}://${host}/ws/time-tracking/`;
}

export function realtimeConnectAddress(endpoint: string, accessToken: string): string {
  return `${endpoint}?token=${encodeURIComponent(accessToken)}&caps=parallel`;
}

/** Milliseconds before reconnect attempt n (from 0). */
export function reconnectDelay(attempt: number): number {
  if (attempt >= 10) return 60_000;
  return Math.min(2000 * 2 ** attempt, 30_000);
}

/** An id as a path segment; anything but an integer is refused before it reaches a path. */
function idSegment(id: number): string {
  if (!Number.isSafeInteger(id)) throw new TypeError(`Invalid id: ${String(id)}`);
  return String(id);
}

type QueryValue = string | number | boolean | null | undefined;

/** Appends the pairs whose value is given; a key may repeat. */
function withQuery(path: string, pairs: [string, QueryValue][]): string {
  const params = new URLSearchParams();
  for (const [key, value] of pairs) {
    if (value === undefined || value === null) continue;
    params.append(key, String(value));
  }
  const query = params.toString();
  return query ? `${path}?${query}` : path;
}

/** Answers of these paths hold tokens (also personal access tokens) or account data and never go to the console. */
function isPrivatePath(path: string): boolean {
  return path.startsWith("auth/") || path.startsWith("token/") || path.startsWith("tokens/");
}

export interface ApiRequestInit {
  method?: string;
  body?: string;
  /** A 401 is an ordinary error answer: no refresh, no repeat, and the session is not ended. */
  noRefresh?: boolean;
}

/** What an answer said, kept so that each caller can turn it into its own error. */
interface ErrorAnswer {
  status: number;
  statusText: string;
  text: string;
  retryAfter: string | null;
}

type RefreshOutcome =
  | { kind: "refreshed" }
  | { kind: "refused" }
  | { kind: "unsent"; timedOut: boolean; error: unknown }
  // The service answered but could not refresh now (5xx, 408, 429 and the like): no verdict on the tokens.
  | { kind: "trouble"; answer: ErrorAnswer };

/** How a refresh ended, as the sign-in session needs to know it. */
export type RefreshResult = "refreshed" | "refused" | "unavailable";

/** Only these answers of the refresh say that the refresh token is no good. */
const refreshRefusals = new Set([400, 401, 403]);

export type DeleteActivityMode = "check" | "soft" | "hard";
export type TagMatch = "any" | "all";

export interface StatisticsQuery {
  groupBy: "activity" | "area";
  periodType: string;
  date?: string;
  startDate?: string;
  endDate?: string;
  weekStartDay?: number;
  percentageBase?: string;
  tagIds?: number[];
  tagMatch?: TagMatch;
}

export interface StatisticsHistoryQuery {
  itemType: "total" | "activity" | "area";
  itemId?: number;
  periodType: string;
  count?: number;
  offset?: number;
  weekStartDay?: number;
  tagIds?: number[];
  tagMatch?: TagMatch;
}

function tagPairs(tagIds: number[] | undefined, match: TagMatch | undefined): [string, QueryValue][] {
  const ids = tagIds ?? [];
  const pairs: [string, QueryValue][] = ids.map((id) => ["tag", idSegment(id)]);
  if (match === "all" && ids.length >= 2) pairs.push(["tag_match", "all"]);
  return pairs;
}

export interface ManualEntryParams {
  activity_id: number;
  start_time: string;
  end_time: string;
  note?: string;
  tags?: number[];
}

export interface UpdateEntryParams {
  entry_id: number;
  activity_id: number;
  start_time: string;
  end_time?: string | null;
  move_adjacent_start_ids?: number[];
  move_adjacent_end_ids?: number[];
  note?: string;
  note_kept_with_activity?: boolean;
  tags?: number[];
  tags_kept_with_activity?: boolean;
}

export interface AdjustBoundaryParams {
  entry_id: number;
  boundary: string;
  new_time: string;
  selected_date: string;
}

export interface SplitEntryParams {
  entry_id: number;
  split_time: string;
  new_activity_id: number;
  new_note?: string;
  new_tags?: number[];
  first_activity_id?: number;
  first_note?: string;
  first_tags?: number[];
}

export interface ReplaceActivityParams {
  entry_id: number;
  new_activity_id: number;
  selected_date: string;
  note?: string;
  tags?: number[];
}

export interface AuthorizationAnswer {
  client_id: string;
  redirect_uri: string;
  state: string;
  code_challenge: string;
  scope: string[];
  approved: boolean;
}

export interface SupportMessageParams {
  message: string;
  email?: string;
  turnstileToken?: string;
  conversationId?: number;
}

export class ApiClient {
  private refreshFlight: Promise<RefreshOutcome> | null = null;
  private sessionExpired = false;

  constructor(private readonly baseURL?: string) {}

  getBaseURL(): string {
    return resolveApiBase(this.baseURL);
  }

  getWebSocketURL(): string {
    return realtimeEndpoint(this.getBaseURL());
  }

  resetSessionState(): void {
    this.sessionExpired = false;
  }

  /** Sends one request through the pipeline; the parsed answer, null for an empty body, undefined for 204/205. */
  async request<T = unknown>(path: string, init: ApiRequestInit = {}, retry = 0): Promise<T> {
    const token = TokenStore.getAccessToken();
    if (this.sessionExpired && token) throw new SessionExpiredError();
    if (isForceOffline()) {
      setApiReachable(false);
      throw new NetworkFailureError(`Forced offline (developer settings): ${path}`);
    }

    const method = init.method ?? "GET";
    const headers: Record<string, string> = { "Content-Type": "application/json", ...clientHeaders() };
    if (token) headers.Authorization = `Bearer ${token}`;

    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), requestTimeoutMs);
    let response: Response;
    try {
      response = await fetch(this.getBaseURL() + path, {
        method,
        headers,
        body: init.body,
        cache: "no-store",
        signal: controller.signal,
      });
    } catch (error) {
      clearTimeout(timer);
      if (controller.signal.aborted) {
        setApiReachable(false);
        throw new RequestTimeoutError(path);
      }
      if (error instanceof TypeError) {
        setApiReachable(false);
        throw new NetworkFailureError(error.message, { cause: error });
      }
      throw error;
    }
    clearTimeout(timer);
    setApiReachable(true);

    if (response.status === 401 && token && !init.noRefresh) {
      return this.afterUnauthorized<T>(path, init, retry, token);
    }

    if (!response.ok) {
      throw errorOf(await answerOf(response), method);
    }

    if (response.status === 204 || response.status === 205) return undefined as T;
    const text = await response.text();
    if (text.trim() === "") return null as T;
    try {
      return JSON.parse(text) as T;
    } catch {
      console.error("Failed to parse JSON response:", isPrivatePath(path) ? "(answer withheld)" : text);
      throw new Error("Invalid JSON response from server");
    }
  }

  private async afterUnauthorized<T>(path: string, init: ApiRequestInit, retry: number, sent: string): Promise<T> {
    if (retry > 0) {
      this.endSession();
      throw new SessionExpiredError();
    }
    const current = TokenStore.getAccessToken();
    if (current !== sent) {
      // Another request or window refreshed meanwhile.
      if (!current) throw new SessionExpiredError();
      return this.request<T>(path, init, retry + 1);
    }
    const outcome = await this.refreshOutcome();
    if (outcome.kind === "refreshed") return this.request<T>(path, init, retry + 1);
    const upgrade = getUpgradeRequired();
    if (upgrade !== null) throw new ApiError(upgrade, 426);
    if (outcome.kind === "unsent") {
      // The refresh never reached the service: the session stands, the service counts as unreachable.
      if (outcome.timedOut) throw new RequestTimeoutError(path);
      throw outcome.error;
    }
    if (outcome.kind === "trouble") {
      // The service is in trouble, not refusing the tokens: the session stands and the caller hears why.
      throw errorOf(outcome.answer, init.method ?? "GET");
    }
    this.endSession();
    throw new SessionExpiredError();
  }

  /** True when new tokens are stored; never throws. Concurrent callers share one refresh. */
  async refreshToken(): Promise<boolean> {
    return (await this.refreshOutcome()).kind === "refreshed";
  }

  /**
   * Like `refreshToken`, but tells a refusal of the tokens (400, 401, 403, or no refresh token) from a
   * service that could not be asked or could not answer now, after which the session stands.
   */
  async refreshSession(): Promise<RefreshResult> {
    const outcome = await this.refreshOutcome();
    if (outcome.kind === "refreshed") return "refreshed";
    if (outcome.kind === "refused") return "refused";
    return "unavailable";
  }

  private refreshOutcome(): Promise<RefreshOutcome> {
    if (this.refreshFlight) return this.refreshFlight;
    const refresh = TokenStore.getRefreshToken();
    if (!refresh) return Promise.resolve({ kind: "refused" });
    const flight = this.runRefresh(refresh).finally(() => {
      if (this.refreshFlight === flight) this.refreshFlight = null;
    });
    this.refreshFlight = flight;
    return flight;
  }

  private async runRefresh(refresh: string): Promise<RefreshOutcome> {
    const accessBefore = TokenStore.getAccessToken();
    if (isForceOffline()) {
      setApiReachable(false);
      return {
        kind: "unsent",
        timedOut: false,
        error: new NetworkFailureError("Forced offline (developer settings): token/refresh/"),
      };
    }
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), requestTimeoutMs);
    try {
      let response: Response;
      try {
        response = await fetch(this.getBaseURL() + "token/refresh/", {
          method: "POST",
          headers: { "Content-Type": "application/json", ...clientHeaders() },
          body: JSON.stringify({ refresh }),
          signal: controller.signal,
        });
      } catch (error) {
        const timedOut = controller.signal.aborted;
        if (timedOut || error instanceof TypeError) {
          setApiReachable(false);
          const failure = timedOut
            ? new RequestTimeoutError("token/refresh/")
            : new NetworkFailureError(messageOf(error), { cause: error });
          console.error("Token refresh error:", failure.message);
          return { kind: "unsent", timedOut, error: failure };
        }
        throw error;
      }
      clearTimeout(timer);
      setApiReachable(true);
      if (response.status === 426) {
        let body: unknown = null;
        try {
          body = JSON.parse(await response.text());
        } catch {
          body = null;
        }
        raiseUpgradeRequired(body);
        return { kind: "refused" };
      }
      if (!response.ok) {
        if (this.tokensChangedSince(refresh, accessBefore)) return { kind: "refreshed" };
        if (refreshRefusals.has(response.status)) return { kind: "refused" };
        return { kind: "trouble", answer: await answerOf(response) };
      }
      const data = (await response.json()) as { access?: unknown; refresh?: unknown };
      if (typeof data?.access !== "string" || data.access === "") throw new Error("Refresh answer without access token");
      const nextRefresh = typeof data.refresh === "string" && data.refresh !== "" ? data.refresh : refresh;
      TokenStore.setTokens(data.access, nextRefresh);
      return { kind: "refreshed" };
    } catch (error) {
      console.error("Token refresh error:", messageOf(error));
      return { kind: "refused" };
    } finally {
      clearTimeout(timer);
    }
  }

  /** After a refused refresh: did another window store new tokens meanwhile? */
  private tokensChangedSince(sentRefresh: string, accessBefore: string | null): boolean {
    const access = TokenStore.getAccessToken();
    const refresh = TokenStore.getRefreshToken();
    if (!access || !refresh) return false;
    return refresh !== sentRefresh || access !== accessBefore;
  }

  /** Ends an expired session once per page: clears the keys, tells the page, and goes to sign-in. */
  private endSession(): void {
    if (this.sessionExpired) return;
    this.sessionExpired = true;
    TokenStore.clearTokens();
    if (typeof window === "undefined") return;
    window.dispatchEvent(new Event(sessionExpiredEvent));
    setTimeout(() => {
      if (!pageLocation.pathname().includes("/signin")) pageLocation.replace("/signin");
    }, 100);
  }

  private send<T>(method: string, path: string, body?: unknown): Promise<T> {
    return this.request<T>(path, { method, body: body === undefined ? undefined : JSON.stringify(body) });
  }

  private get<T>(path: string): Promise<T> {
    return this.request<T>(path);
  }

  private async signedIn(answer: Promise<AuthResponse>): Promise<AuthResponse> {
    const result = await answer;
    this.sessionExpired = false;
    return result;
  }

  // --- session and account ------------------------------------------------------------------------

  login(email: string, password: string): Promise<AuthResponse> {
    return this.signedIn(this.send("POST", "auth/login/", { email, password }));
  }

  signup(
    email: string,
    password: string,
    passwordConfirm: string,
    turnstileToken: string,
    timezone: string = deviceTimeZone(),
  ): Promise<AuthResponse> {
    return this.signedIn(
      this.send("POST", "auth/signup/", {
        email,
        password,
        password_confirm: passwordConfirm,
        turnstile_token: turnstileToken,
        timezone,
        registration_source: clientType(),
      }),
    );
  }

  googleLoginWithCode(authorizationCode: string, redirectUri: string, timezone: string = deviceTimeZone()) {
    return this.signedIn(
      this.send("POST", "auth/google/", {
        authorization_code: authorizationCode,
        redirect_uri: redirectUri,
        timezone,
        registration_source: clientType(),
      }),
    );
  }

  appleLoginWithCode(
    authorizationCode: string,
    redirectUri: string,
    clientId: string,
    timezone: string = deviceTimeZone(),
  ) {
    return this.signedIn(
      this.send("POST", "auth/apple/", {
        authorization_code: authorizationCode,
        redirect_uri: redirectUri,
        client_id: clientId,
        timezone,
        registration_source: clientType(),
      }),
    );
  }

  async getProfile(): Promise<UserProfile> {
    return (await this.get<{ user: UserProfile }>("auth/profile/")).user;
  }

  async updateProfile(changes: Partial<UserProfile>): Promise<UserProfile> {
    return (await this.send<{ user: UserProfile }>("PATCH", "auth/profile/", changes)).user;
  }

  /**
   * Tells the service (failures ignored) and always clears the session keys. An expired access token
   * is no reason to refresh or to end the session here: the caller decides where the page goes.
   */
  async logout(): Promise<void> {
    const refresh = TokenStore.getRefreshToken();
    try {
      await this.request("auth/logout/", {
        method: "POST",
        body: JSON.stringify(refresh ? { refresh } : {}),
        noRefresh: true,
      });
    } catch {
      // signing out never fails for the user
    } finally {
      TokenStore.clearTokens();
    }
  }

  verifyEmail(token: string) {
    return this.send<{ message: string; user: UserProfile }>("POST", "auth/verify-email/", { token });
  }

  async resendVerificationEmail(email: string): Promise<void> {
    await this.send("POST", "auth/resend-verification/", { email });
  }

  async forgotPassword(email: string): Promise<void> {
    await this.send("POST", "auth/forgot-password/", { email });
  }

  async resetPassword(token: string, newPassword: string, newPasswordConfirm: string): Promise<void> {
    await this.send("POST", "auth/reset-password/", {
      token,
      new_password: newPassword,
      new_password_confirm: newPasswordConfirm,
    });
  }

  changePassword(currentPassword: string, newPassword: string, newPasswordConfirm: string) {
    return this.passwordChange({
      current_password: currentPassword,
      new_password: newPassword,
      new_password_confirm: newPasswordConfirm,
    });
  }

  setPassword(newPassword: string, newPasswordConfirm: string) {
    return this.passwordChange({ new_password: newPassword, new_password_confirm: newPasswordConfirm });
  }

  private async passwordChange(body: Record<string, string>) {
    const answer = await this.send<{ tokens?: { access?: string; refresh?: string }; [key: string]: unknown }>(
      "POST",
      "auth/change-password/",
      { ...body, refresh: TokenStore.getRefreshToken() },
    );
    const tokens = answer?.tokens;
    if (tokens?.access && tokens.refresh) TokenStore.setTokens(tokens.access, tokens.refresh);
    return answer;
  }

  async clearAllData(): Promise<void> {
    await this.send("POST", "auth/clear-all-data/", { confirmation: "delete" });
  }

  async deleteAccount(): Promise<void> {
    await this.send("POST", "auth/delete-account/", { confirmation: "delete" });
  }

  getAnalyticsIdentity() {
    return this.get<{ hash: string }>(settings.analyticsIdentityPath);
  }

  lookupDeviceCode(userCode: string) {
    return this.get<DeviceCodeLookup>(withQuery("auth/device/lookup/", [["user_code", userCode]]));
  }

  answerDeviceCode(userCode: string, approved: boolean) {
    return this.send<DeviceCodeLookup>("POST", "auth/device/approve/", { user_code: userCode, approved });
  }

  answerAuthorization(answer: AuthorizationAnswer) {
    return this.send<{ redirect_to: string }>("POST", "oauth/authorize/", { ...answer, scope: answer.scope.join(" ") });
  }

  getCurrentTerms() {
    return this.get<TermsText>("terms/current/");
  }

  getAcceptedTerms() {
    return this.get<TermsText>("terms/accepted/");
  }

  getAgreements() {
    return this.get<Agreements>("agreements/");
  }

  recordAgreements(answers: { terms_version?: string; marketing?: boolean; marketing_wording?: string }) {
    return this.send<Agreements>("POST", "agreements/", answers);
  }

  getUnsubscribeStanding(token: string) {
    return this.get<{ suppressed: boolean; [key: string]: unknown }>(`unsubscribe/${encodeURIComponent(token)}/`);
  }

  confirmUnsubscribe(token: string) {
    return this.send<{ suppressed: boolean; [key: string]: unknown }>("POST", `unsubscribe/${encodeURIComponent(token)}/`);
  }

  // --- catalog ------------------------------------------------------------------------------------

  listAreas() {
    return this.get<Area[]>("categories/");
  }

  createArea(payload: CategoryPayload) {
    return this.send<Area>("POST", "categories/", payload);
  }

  async updateArea(id: number, changes: CategoryPayload) {
    return this.send<Area>("PATCH", `categories/${idSegment(id)}/`, changes);
  }

  async deleteArea(id: number): Promise<void> {
    await this.send("DELETE", `categories/${idSegment(id)}/`);
  }

  reorderArea(id: number, newOrder: number) {
    return this.send<{ categories: Area[]; rebalanced: boolean }>("POST", "categories/reorder/", {
      category_id: id,
      new_order: newOrder,
    });
  }

  listActivities() {
    return this.get<Activity[]>("activities/");
  }

  createActivity(payload: ActivityPayload) {
    return this.send<Activity>("POST", "activities/", payload);
  }

  async updateActivity(id: number, changes: ActivityPayload) {
    return this.send<Activity>("PATCH", `activities/${idSegment(id)}/`, changes);
  }

  async deleteActivity(id: number, mode: DeleteActivityMode = "check"): Promise<void> {
    const pairs: [string, QueryValue][] = [["cascade", "true"]];
    if (mode === "soft") pairs.push(["keep_entries", "true"]);
    if (mode === "hard") pairs.push(["force", "true"]);
    await this.send("DELETE", withQuery(`activities/${idSegment(id)}/`, pairs));
  }

  reorderActivity(id: number, newParentId: number | null, newOrder: number) {
    return this.send<{ activities: Activity[]; rebalanced: boolean }>("POST", "activities/reorder/", {
      activity_id: id,
      new_parent_id: newParentId,
      new_order: newOrder,
    });
  }

  getActivitiesByDate(date: string) {
    return this.get<Activity[]>(withQuery("activities/by-date/", [["date", date]]));
  }

  getActivitiesByWeek(date: string, weekStartDay?: number) {
    return this.get<Activity[]>(
      withQuery("activities/by-week/", [
        ["date", date],
        ["week_start_day", weekStartDay],
      ]),
    );
  }

  getActivitiesByMonth(date: string) {
    return this.get<Activity[]>(withQuery("activities/by-month/", [["date", date]]));
  }

  getTags() {
    return this.get<Tag[]>("tags/");
  }

  createTag(name: string, color?: string) {
    return this.send<Tag>("POST", "tags/", { name, color });
  }

  async updateTag(id: number, changes: { name?: string; color?: string }) {
    return this.send<Tag>("PATCH", `tags/${idSegment(id)}/`, changes);
  }

  async getTagDeletionPreview(id: number) {
    return this.get<{ entry_count: number; would_join_entries: number }>(`tags/${idSegment(id)}/`);
  }

  async deleteTag(id: number) {
    return this.send<{ merged_entry_ids: number[] }>("DELETE", `tags/${idSegment(id)}/`);
  }

  getTilePositions() {
    return this.get<TilePosition[]>("tile-positions/");
  }

  saveTilePositions(positions: TilePosition[]) {
    return this.send<TilePosition[]>("POST", "tile-positions/save/", { positions });
  }

  // --- time tracking ------------------------------------------------------------------------------

  startTracking(activityId: number) {
    return this.send<TimeEntry>("POST", "time-tracking/start/", { activity_id: activityId });
  }

  /** Stops the activity, or, without one, sends no body at all. */
  async stopTracking(activityId?: number): Promise<void> {
    await this.send("POST", "time-tracking/stop/", activityId === undefined ? undefined : { activity_id: activityId });
  }

  switchTracking(activityId: number, fromActivityId?: number) {
    return this.send<{ new_entry: TimeEntry }>("POST", "time-tracking/switch/", {
      activity_id: activityId,
      from_activity_id: fromActivityId,
    });
  }

  getCurrentTracking() {
    return this.get<TimeEntry | null>("time-tracking/current/");
  }

  getRunningSessions() {
    return this.get<TimeEntry[]>("time-tracking/running/");
  }

  getTimeEntriesByDate(date: string) {
    return this.get<TimeEntry[]>(withQuery("time-tracking/entries/by-date/", [["date", date]]));
  }

  getRecentActivityIds() {
    return this.get<number[]>("time-tracking/recent-activities/");
  }

  async getNextActivityIds(after: number) {
    return this.get<number[]>(withQuery("time-tracking/next-activities/", [["after", idSegment(after)]]));
  }

  getAroundNowActivityIds() {
    return this.get<number[]>("time-tracking/around-now/");
  }

  async deleteTimeEntry(id: number): Promise<void> {
    await this.send("DELETE", `time-tracking/entries/${idSegment(id)}/`);
  }

  createManualEntry(params: ManualEntryParams) {
    const { tags, ...rest } = params;
    return this.send<CreatedEntry>("POST", "time-tracking/create-entry/", {
      ...rest,
      tags: tags && tags.length > 0 ? tags : undefined,
    });
  }

  updateEntry(params: UpdateEntryParams) {
    return this.send<EntryChange>("POST", "time-tracking/update-entry/", params);
  }

  async adjustBoundary(params: AdjustBoundaryParams): Promise<void> {
    await this.send("POST", "time-tracking/adjust-boundary/", params);
  }

  moveJoin(at: string, edges: { entry_id: number; edge: "start" | "end" }[]) {
    return this.send<{ entries: TimeEntry[] }>("POST", "time-tracking/move-join/", { at, edges });
  }

  splitEntry(params: SplitEntryParams) {
    return this.send<{ first_entry: TimeEntry; second_entry: TimeEntry; merged_entry_ids: number[] }>(
      "POST",
      "time-tracking/split-entry/",
      params,
    );
  }

  replaceActivity(params: ReplaceActivityParams) {
    return this.send<{ entry: TimeEntry }>("POST", "time-tracking/replace-activity/", params);
  }

  syncOffline(request: SyncOfflineRequest) {
    return this.send<SyncOfflineResult>("POST", "time-tracking/sync-offline/", request);
  }

  // --- reports ------------------------------------------------------------------------------------

  async getStatistics(query: StatisticsQuery) {
    const custom = query.periodType === "custom";
    return this.get<StatisticsResponse>(
      withQuery("statistics/", [
        ["group_by", query.groupBy === "area" ? "category" : query.groupBy],
        ["period_type", query.periodType],
        ...(custom
          ? ([
              ["start_date", query.startDate],
              ["end_date", query.endDate],
            ] as [string, QueryValue][])
          : ([["date", query.date]] as [string, QueryValue][])),
        ["week_start_day", query.weekStartDay],
        ["percentage_base", query.percentageBase],
        ...tagPairs(query.tagIds, query.tagMatch),
      ]),
    );
  }

  async getStatisticsHistory(query: StatisticsHistoryQuery) {
    const item: [string, QueryValue][] =
      query.itemType === "total"
        ? [["item_type", "total"]]
        : [
            ["item_type", query.itemType === "area" ? "category" : query.itemType],
            ["item_id", query.itemId === undefined ? undefined : idSegment(query.itemId)],
          ];
    return this.get<StatisticsHistory>(
      withQuery("statistics/history/", [
        ...item,
        ["period_type", query.periodType],
        ["count", query.count ? query.count : undefined],
        ["offset", query.offset !== undefined && query.offset > 0 ? query.offset : undefined],
        ["week_start_day", query.weekStartDay],
        ...tagPairs(query.tagIds, query.tagMatch),
      ]),
    );
  }

  // --- tokens, assistants and support -------------------------------------------------------------

  listAccessTokens() {
    return this.get<{ tokens: AccessToken[]; scopes: { scope: string; label: string }[] }>("tokens/");
  }

  createAccessToken(name: string, scopes: string[]) {
    return this.send<AccessToken>("POST", "tokens/", { name, scopes });
  }

  async revokeAccessToken(id: number): Promise<void> {
    await this.send("DELETE", `tokens/${idSegment(id)}/`);
  }

  listConnections() {
    return this.get<{ connections: AssistantConnection[]; mcp_server_url: string }>("oauth/connections/");
  }

  async withdrawConnection(id: number): Promise<void> {
    await this.send("DELETE", `oauth/connections/${idSegment(id)}/`);
  }

  async sendSupportMessage(params: SupportMessageParams): Promise<void> {
    const signedIn = TokenStore.getAccessToken() !== null;
    const body: Record<string, unknown> = { message: params.message.trim() };
    if (signedIn) {
      if (params.conversationId !== undefined) body.conversation_id = params.conversationId;
    } else {
      body.email = (params.email ?? "").trim();
      if (params.turnstileToken) body.turnstile_token = params.turnstileToken;
    }
    await this.send("POST", "support/messages/", body);
  }

  getSupportConversations() {
    return this.get<SupportThread[]>("support/conversations/");
  }

  async openSupportConversation(id: number): Promise<void> {
    await this.send("POST", `support/conversations/${idSegment(id)}/read/`);
  }

  getSupportUnread() {
    return this.get<{ unread: number }>("support/unread/");
  }
}

async function answerOf(response: Response): Promise<ErrorAnswer> {
  return {
    status: response.status,
    statusText: response.statusText,
    text: await response.text().catch(() => ""),
    retryAfter: response.headers.get("Retry-After"),
  };
}

/** The `ApiError` of an error answer, with the upgrade block and the rate-limit notice it calls for. */
function errorOf(answer: ErrorAnswer, method: string): ApiError {
  let body: unknown;
  let parsed = false;
  if (answer.text.trim() !== "") {
    try {
      body = JSON.parse(answer.text);
      parsed = true;
    } catch {
      // not JSON: no body
    }
  }
  const fallback = `API Error: ${statusTextOf(answer.status, answer.statusText)}`;
  const message = (parsed && errorTextOfBody(body)) || fallback;
  if (answer.status === 426) raiseUpgradeRequired(parsed ? body : null);
  const error = new ApiError(message, answer.status, parsed ? (body as FieldErrors) : undefined);
  if (answer.status === 429 && parsed && isRateLimitBody(body)) {
    const seconds = retryAfterFrom(body, answer.retryAfter);
    const kind = method === "GET" || method === "HEAD" ? "read" : "write";
    noteRateLimit(seconds, kind);
    error.code = rateLimitCode;
    error.retryAfterSeconds = seconds;
  }
  return error;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The window's one client. */
export const apiClient = new ApiClient();
