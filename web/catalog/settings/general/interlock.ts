// The tracking band is where several running activities show, so parallel tracking needs it: the band
// cannot go off while parallel tracking is on, and parallel tracking cannot come on while the band is off.
export function bandParallelLocks({ band, parallel }: { band: boolean; parallel: boolean }) {
  return {
    /** The band switch may not be used: turning it off would hide running activities. */
    bandLocked: parallel,
    /** The parallel switch may not be used: there is no band to show them. */
    parallelLocked: !band,
  };
}
