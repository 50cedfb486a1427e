// Limits of tracking shared by the engine, the views and the editors.
export const trackingLimits = {
  /** Shortest stretch worth keeping apart, in seconds. */
  minEntrySeconds: 1,
  /** Most activities that may run at once with parallel tracking on. */
  parallelLimit: 5,
  msPerSecond: 1000,
  noteMaxLength: 500,
  maxTags: 10,
  tagNameMaxLength: 30,
} as const;

export const MIN_ENTRY_MS = trackingLimits.minEntrySeconds * trackingLimits.msPerSecond;
