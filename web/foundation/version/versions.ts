// Version texts and the rules that compare them, the standings that follow from a policy, and the pauses
// of the update nudge. Pure functions: the stores and components around them live beside this file.
import type { DesktopVersionAnswer, VersionPolicyAnswer } from "../api/records";

/** One or more dot-separated runs of decimal digits. */
const versionPattern = /^[0-9]+(\.[0-9]+)*$/;

export function isVersion(text: unknown): text is string {
  return typeof text === "string" && versionPattern.test(text);
}

/** Compares run by run (a missing run counts as 0): the first non-zero b − a, or 0; null when either is no version. */
export function compareVersions(a: unknown, b: unknown): number | null {
  if (!isVersion(a) || !isVersion(b)) return null;
  const left = a.split(".").map(BigInt);
  const right = b.split(".").map(BigInt);
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    const difference = (right[i] ?? BigInt(0)) - (left[i] ?? BigInt(0));
    if (difference !== BigInt(0)) return Number(difference);
  }
  return 0;
}

/** True when a is older than b. */
export function isOlderVersion(a: unknown, b: unknown): boolean {
  return (compareVersions(a, b) ?? 0) > 0;
}

export type PolicyPlatform = "windows" | "macos" | "linux" | "android" | "ios";
export const policyPlatforms: readonly PolicyPlatform[] = ["windows", "macos", "linux", "android", "ios"];

export function isPolicyPlatform(value: unknown): value is PolicyPlatform {
  return typeof value === "string" && (policyPlatforms as readonly string[]).includes(value);
}

export type Standing = "current" | "outdated" | "unsupported" | "unknown";

export interface VersionPolicy {
  recommendedVersion: string | null;
  supportedVersion: string | null;
}

/** The platform's part of a policy answer; null when neither version in it is a version. */
export function policyFromAnswer(answer: unknown, platform: PolicyPlatform): VersionPolicy | null {
  if (answer === null || typeof answer !== "object" || Array.isArray(answer)) return null;
  const part = (answer as VersionPolicyAnswer)[platform] as unknown;
  if (part === null || typeof part !== "object") return null;
  const { recommended_version, supported_version } = part as Record<string, unknown>;
  const policy: VersionPolicy = {
    recommendedVersion: isVersion(recommended_version) ? recommended_version : null,
    supportedVersion: isVersion(supported_version) ? supported_version : null,
  };
  return policy.recommendedVersion === null && policy.supportedVersion === null ? null : policy;
}

export function standingOf(programVersion: string, policy: VersionPolicy): Standing {
  if (!isVersion(programVersion)) return "unknown";
  if (policy.supportedVersion !== null && isOlderVersion(programVersion, policy.supportedVersion)) return "unsupported";
  if (policy.recommendedVersion !== null && isOlderVersion(programVersion, policy.recommendedVersion)) return "outdated";
  return "current";
}

export interface DesktopRelease {
  latestVersion: string;
  downloadUrl: string;
  updateAvailable: boolean;
}

/** An address that downloads an update: https only, so nothing on the way can swap the installer. */
export function isSafeDownloadUrl(text: unknown): text is string {
  if (typeof text !== "string") return false;
  try {
    return new URL(text).protocol === "https:";
  } catch {
    return false;
  }
}

/** The platform's newest release in a desktop-version answer, or null when the answer has none that counts. */
export function releaseFromAnswer(answer: unknown, platform: string, programVersion: string): DesktopRelease | null {
  if (answer === null || typeof answer !== "object" || Array.isArray(answer)) return null;
  const part = (answer as DesktopVersionAnswer)[platform as keyof DesktopVersionAnswer] as unknown;
  if (part === null || typeof part !== "object") return null;
  const { version, download_url } = part as Record<string, unknown>;
  if (typeof version !== "string" || version === "" || !isSafeDownloadUrl(download_url)) return null;
  // The install channel of this program is "download", which has no store link: the answer's address stands.
  return { latestVersion: version, downloadUrl: download_url, updateAvailable: isOlderVersion(programVersion, version) };
}

// --- the nudge's pauses -------------------------------------------------------------------------------

export const dayMs = 86_400_000;

export interface NudgeRecord {
  /** The recommended version the nudge was shown for. */
  threshold: string;
  /** How many times it was shown. */
  shown: number;
  lastShownAt: number;
}

/** The pause after n earlier showings: none, then 5 days, 3 days, and 1 day from then on. */
export function nudgePauseMs(shown: number): number {
  if (shown <= 0) return 0;
  if (shown === 1) return 5 * dayMs;
  if (shown === 2) return 3 * dayMs;
  return dayMs;
}

/** The stored record, or null when it is missing, does not parse or has a field of the wrong type. */
export function parseNudgeRecord(raw: string | null): NudgeRecord | null {
  if (raw === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return null;
  }
  if (value === null || typeof value !== "object") return null;
  const { threshold, shown, lastShownAt } = value as Record<string, unknown>;
  if (typeof threshold !== "string" || threshold === "") return null;
  if (typeof shown !== "number" || !Number.isFinite(shown)) return null;
  if (typeof lastShownAt !== "number" || !Number.isFinite(lastShownAt)) return null;
  return { threshold, shown, lastShownAt };
}

/** Whether the nudge for the recommended version is due now. A clock set back makes it due. */
export function nudgeDue(record: NudgeRecord | null, recommended: string, now: number): boolean {
  if (record === null || record.threshold !== recommended) return true;
  const since = now - record.lastShownAt;
  return since < 0 || since >= nudgePauseMs(record.shown);
}

/** The record to store when the nudge shows now. */
export function shownNudgeRecord(record: NudgeRecord | null, recommended: string, now: number): NudgeRecord {
  return { threshold: recommended, shown: (record?.shown ?? 0) + 1, lastShownAt: now };
}
