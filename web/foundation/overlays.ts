// Routes where the page-wide blocking overlays (the agreements dialog, the version nudge and the update
// block) never show: the floating panel's small window and the unsubscribe page, which a signed-out
// visitor opens from an e-mail.
const withoutOverlays = ["/floating-panel", "/unsubscribe"];

export function overlaysAllowed(path: string | null | undefined): boolean {
  const p = path ?? "";
  return !withoutOverlays.some((prefix) => p.startsWith(prefix));
}
