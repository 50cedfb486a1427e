// The words of the token and connection rows.
import type { AccessToken, AssistantConnection } from "@/foundation/api/records";
import { scopeLabel } from "@/foundation/scopes";

/** A local date in the web view's locale. */
export function localDate(iso: string, locale?: string): string {
  return new Date(iso).toLocaleDateString(locale);
}

/** The line under a token's name. */
export function tokenLine(token: Pick<AccessToken, "hint" | "scopes" | "last_used_at" | "revoked_at">, locale?: string): string {
  if (token.revoked_at) return `Revoked ${localDate(token.revoked_at, locale)}`;
  const count = token.scopes.length;
  const used = token.last_used_at ? `last used ${localDate(token.last_used_at, locale)}` : "never used";
  return `…${token.hint} · ${count} ${count === 1 ? "permission" : "permissions"} · ${used}`;
}

export function connectionScopes(connection: Pick<AssistantConnection, "scopes">): string {
  return connection.scopes.map(scopeLabel).join(" · ");
}

export const tokenToasts = {
  readFailed: "The tokens could not be read.",
  noName: "Give the token a name you will recognise.",
  noScope: "Choose at least one thing this token may do.",
  createFailed: "The token could not be created.",
  revoked: (name: string) => `${name} can no longer be used.`,
  revokeFailed: "The token could not be revoked.",
  copied: "Copied.",
  copyByHand: "Select the value and copy it by hand.",
};

export const connectionToasts = {
  readFailed: "The connections could not be read.",
  withdrawn: (client: string) => `${client} can no longer reach your time.`,
  withdrawFailed: "It could not be withdrawn.",
  copyByHand: "Select the address and copy it by hand.",
};

export const assistantExamples = [
  "Where did my time go last week?",
  "Try to find the main trends in how I have spent my time over the last three months",
  "How am I doing on my goals this month compared with last month?",
  "Start Work",
  "Find all Work entries tagged Marketing and move them to a new activity called Marketing",
  "Find every gap longer than 10 minutes last week and record it as Other",
  "Suggest how to reorganise my categories so I can see better where my time goes",
];
