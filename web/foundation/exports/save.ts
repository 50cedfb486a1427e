// Saving a downloaded export where the user chooses: inside the desktop shell through its save dialog
// and file plugin, elsewhere as the browser's download.
import { isDesktopShell } from "../shell/bridge";
import type { DownloadedFile } from "./download";

export type SaveResult = "saved" | "cancelled";

/** Gives the file to the browser as a download. */
function saveInBrowser(file: DownloadedFile): SaveResult {
  const url = URL.createObjectURL(file.blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = file.filename;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken the address by the next turn of the event loop.
  setTimeout(() => URL.revokeObjectURL(url), 0);
  return "saved";
}

/** Saves the file: through the save dialog in the desktop shell, else as a browser download. */
export async function saveExportFile(file: DownloadedFile): Promise<SaveResult> {
  if (isDesktopShell()) {
    const { saveOnDesktop } = await import("./desktop");
    return saveOnDesktop(file);
  }
  return saveInBrowser(file);
}
