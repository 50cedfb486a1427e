// The desktop side of saving an export: the shell's save dialog proposes the name with a filter of its
// kind, and the bytes go to the chosen path unchanged (a byte-order mark included). The shell writes only
// a path that its dialog returned to this page.
import { errorText } from "../shell/bridge";
import { saveDialog, writeFile, type DialogFilter } from "../shell/plugins";
import type { DownloadedFile } from "./download";
import type { SaveResult } from "./save";

/** The save dialog's filter for a file name: spreadsheets and JSON copies have one, anything else none. */
export function filtersFor(filename: string): DialogFilter[] {
  const name = filename.toLowerCase();
  if (name.endsWith(".csv")) return [{ name: "Spreadsheet", extensions: ["csv"] }];
  if (name.endsWith(".json")) return [{ name: "JSON", extensions: ["json"] }];
  return [];
}

export async function saveOnDesktop(file: DownloadedFile): Promise<SaveResult> {
  const path = await saveDialog({ defaultPath: file.filename, filters: filtersFor(file.filename) });
  if (!path) return "cancelled";
  const bytes = new Uint8Array(await file.blob.arrayBuffer());
  try {
    await writeFile(path, bytes);
  } catch (error) {
    // The shell rejects with its error text; callers show an error's message.
    throw new Error(errorText(error));
  }
  return "saved";
}
