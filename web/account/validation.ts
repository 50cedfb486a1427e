// Field rules shared by the account forms.

/** One or more characters that are neither white space nor "@", "@", the same, ".", the same. */
const EMAIL_RULE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** Tested as typed: a leading or trailing blank fails. */
export function isValidEmail(text: string): boolean {
  return EMAIL_RULE.test(text);
}

/** The e-mail field's message, or the empty text. */
export function emailProblem(text: string): string {
  if (text === "") return "Email is required";
  if (!isValidEmail(text)) return "Please enter a valid email";
  return "";
}

/** The first text of a field error of the service: the text itself, or the first element of a list. */
export function firstFieldText(value: unknown): string {
  if (typeof value === "string") return value;
  if (Array.isArray(value) && value.length > 0) return String(value[0]);
  return "";
}

/** The decoded body of a refused request, when the error carries one. */
export function fieldErrorsOf(error: unknown): Record<string, unknown> | null {
  if (!error || typeof error !== "object") return null;
  const body = (error as { fieldErrors?: unknown }).fieldErrors;
  return body && typeof body === "object" && !Array.isArray(body) ? (body as Record<string, unknown>) : null;
}

/** The query key `next` of the current address, or null (also during prerender). */
export function currentNext(): string | null {
  if (typeof window === "undefined") return null;
  return new URLSearchParams(window.location.search).get("next");
}
