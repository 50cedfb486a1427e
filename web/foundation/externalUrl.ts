// Opens an address in the desktop's default browser through the shell; when that is not possible
// (outside the shell, or the call fails) in a new browsing window of the web view.
import { openUrl } from "@/foundation/shell";

export async function openExternalUrl(address: string): Promise<void> {
  try {
    await openUrl(address);
  } catch {
    window.open(address, "_blank", "noopener,noreferrer");
  }
}
