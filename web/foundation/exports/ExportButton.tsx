"use client";
// "Export": the shown period's entries as a spreadsheet, saved where the user chooses. One export at a
// time; a refusal shows as an error toast, a cancelled save shows nothing.
import { useEffect, useRef, useState } from "react";
import { Download, Loader2 } from "lucide-react";
import { useToast } from "../toast/ToastProvider";
import { Button } from "../ui/button";
import { downloadEntriesCsv, exportFailedText, type ExportPeriod } from "./download";
import { saveExportFile } from "./save";

const exportTitle = "Export this period as a spreadsheet";

export function ExportButton({ period, className }: { period: ExportPeriod; className?: string }) {
  const { showToast } = useToast();
  const [running, setRunning] = useState(false);
  // A ref, not the state: a double-click's second press comes before the re-render.
  const busy = useRef(false);
  const page = useRef<AbortController | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    page.current = controller;
    return () => controller.abort();
  }, []);

  const run = async () => {
    if (busy.current) return;
    busy.current = true;
    setRunning(true);
    const signal = page.current?.signal;
    try {
      const file = await downloadEntriesCsv(period, { signal });
      if (signal?.aborted) return;
      await saveExportFile(file);
    } catch (error) {
      if (signal?.aborted) return;
      showToast(error instanceof Error && error.message ? error.message : exportFailedText, "error");
    } finally {
      busy.current = false;
      if (!signal?.aborted) setRunning(false);
    }
  };

  return (
    <Button
      variant="outline"
      size="sm"
      className={className}
      title={exportTitle}
      aria-label={exportTitle}
      disabled={running}
      aria-busy={running || undefined}
      onClick={() => void run()}
    >
      {running ? <Loader2 aria-hidden className="animate-spin" /> : <Download aria-hidden />}
      <span className="hidden sm:inline">Export</span>
    </Button>
  );
}
