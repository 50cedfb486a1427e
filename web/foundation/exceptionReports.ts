// Error reports to the product-analytics client. Pages report through `reportException`; the analytics
// client, once it is initialised, installs itself as the reporter. Until then (and when it never is)
// reports are dropped. Never throws.

export type ExceptionReporter = (error: Error, properties: Record<string, unknown>) => void;

let reporter: ExceptionReporter | null = null;

export function setExceptionReporter(next: ExceptionReporter | null): void {
  reporter = next;
}

export function reportException(error: unknown, properties: Record<string, unknown> = {}): void {
  if (!reporter) return;
  try {
    reporter(error instanceof Error ? error : new Error(String(error)), properties);
  } catch {
    // a failing reporter never breaks the page
  }
}
