// Opens an address in the desktop's default browser through the shell. Outside the shell it opens in a
// new browsing window. Inside the shell a failed call is reported, never answered by opening the remote
// page in a window of the program, which is no browser (no address bar, the program's own permissions).
import { isDesktopShell, openUrl } from "@/foundation/shell";

/** Resolves true when the address went to a browser. */
export async function openExternalUrl(address: string): Promise<boolean> {
  if (!isDesktopShell()) {
    window.open(address, "_blank", "noopener,noreferrer");
    return true;
  }
  try {
    await openUrl(address);
    return true;
  } catch (error) {
    console.error("Could not open the address in the browser:", typeof error === "string" ? error : String(error));
    return false;
  }
}

/** An address on the product's public web site. */
export function siteAddress(siteUrl: string, path = ""): string {
  return siteUrl.replace(/\/+$/, "") + path;
}
