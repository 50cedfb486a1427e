// The window's operation queue: tasks run strictly one after another in call order, each starting
// once the previous one has settled, whether it succeeded or failed.

export interface OperationQueue {
  runSerially<T>(task: () => Promise<T> | T): Promise<T>;
  /** Tasks ever queued. */
  readonly queued: number;
  /** Tasks queued and not yet settled. */
  readonly unsettled: number;
  /** Resolves once no queued task is unsettled. */
  drained(): Promise<void>;
}

export function createOperationQueue(): OperationQueue {
  let tail: Promise<unknown> = Promise.resolve();
  let queued = 0;
  let unsettled = 0;
  return {
    runSerially<T>(task: () => Promise<T> | T): Promise<T> {
      queued += 1;
      unsettled += 1;
      const run = tail.then(() => task());
      const settled = run.then(
        () => undefined,
        () => undefined,
      );
      tail = settled.then(() => {
        unsettled -= 1;
      });
      return run;
    },
    get queued() {
      return queued;
    },
    get unsettled() {
      return unsettled;
    },
    async drained() {
      while (unsettled > 0) await tail;
    },
  };
}
