// Saving automatically placed tiles: a failure that may pass (no answer, 429, 5xx) is retried with a
// growing delay; any other refusal, and an expired session, give up.
import type { TilePosition } from "@/foundation/api/records";
import { isSessionExpiredError } from "@/foundation/api/client";
import { tileRetryDelay } from "./tileLayout";

export function isPassingFailure(error: unknown): boolean {
  if (isSessionExpiredError(error)) return false;
  const status = (error as { status?: unknown } | null)?.status;
  return typeof status !== "number" || status === 0 || status === 429 || status >= 500;
}

export function createTileSaveQueue(save: (positions: TilePosition[]) => Promise<unknown>) {
  const queued = new Map<number, TilePosition>();
  let retries = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;

  async function run(positions: TilePosition[]): Promise<void> {
    try {
      await save(positions);
      for (const p of positions) queued.delete(p.activityId);
      retries = 0;
    } catch (error) {
      if (!isPassingFailure(error)) return;
      for (const p of positions) if (!queued.has(p.activityId)) queued.set(p.activityId, p);
      if (timer !== null) return;
      timer = setTimeout(() => {
        timer = null;
        retries++;
        void run([...queued.values()]);
      }, tileRetryDelay(retries));
    }
  }

  return {
    save: run,
    dispose() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    },
  };
}
