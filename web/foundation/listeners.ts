// A set of change listeners for the page-wide stores (subscribe returns the unsubscribe).

export function listenerSet() {
  const listeners = new Set<() => void>();
  return {
    notify(): void {
      for (const fn of listeners) fn();
    },
    subscribe(fn: () => void): () => void {
      listeners.add(fn);
      return () => {
        listeners.delete(fn);
      };
    },
  };
}
