// The back stack of one window: close actions of open overlays, newest last, and holds of blocking
// screens that forbid leaving. A back action closes the newest overlay first.

export type CloseTopResult = "held" | "empty" | "closed";

export interface BackStack {
  /** Registers a close action; the returned function removes it again. */
  push(close: () => void): () => void;
  /** Registers a hold; the returned function releases it. */
  hold(): () => void;
  closeTop(): CloseTopResult;
  size(): number;
  held(): boolean;
}

export function createBackStack(): BackStack {
  let counter = 0;
  const entries = new Map<number, () => void>(); // Map keeps insertion order = push order
  const holds = new Set<number>();

  return {
    push(close) {
      const id = ++counter;
      entries.set(id, close);
      return () => {
        entries.delete(id);
      };
    },
    hold() {
      const id = ++counter;
      holds.add(id);
      return () => {
        holds.delete(id);
      };
    },
    closeTop() {
      if (holds.size > 0) return "held";
      let newest: number | undefined;
      for (const id of entries.keys()) newest = id;
      if (newest === undefined) return "empty";
      const close = entries.get(newest)!;
      entries.delete(newest);
      close();
      return "closed";
    },
    size: () => entries.size,
    held: () => holds.size > 0,
  };
}
