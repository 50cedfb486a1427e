// Opens an address in the desktop's default browser through the shell, or, outside the shell, in a new
// browsing window of the web view. Only http, https and mailto addresses are opened: anything else
// (javascript:, file:, data:, the app's own schemes, text that is no address) is refused before it
// reaches the shell or the web view. Inside the shell a failed call is reported, never answered by
// opening the remote page in a window of the program, which is no browser (no address bar, the
// program's own permissions, the bridge).
import { isDesktopShell, openUrl } from "@/foundation/shell";

const openableProtocols = new Set(["http:", "https:", "mailto:"]);

/** The address in its parsed form when it may be opened, else null. */
export function openableAddress(address: unknown): string | null {
  if (typeof address !== "string") return null;
  let url: URL;
  try {
    url = new URL(address.trim());
  } catch {
    return null;
  }
  return openableProtocols.has(url.protocol) ? url.href : null;
}

/** Resolves true when the address went to the default browser (or, outside the shell, to a new window). */
export async function openExternalUrl(address: string): Promise<boolean> {
  const href = openableAddress(address);
  if (href === null) return false;
  if (isDesktopShell()) {
    try {
      await openUrl(href);
      return true;
    } catch (error) {
      console.error("Could not open the address in the browser:", typeof error === "string" ? error : String(error));
      return false;
    }
  }
  window.open(href, "_blank", "noopener,noreferrer");
  return true;
}

/** An address on the product's public web site. */
export function siteAddress(siteUrl: string, path = ""): string {
  return siteUrl.replace(/\/+$/, "") + path;
}
