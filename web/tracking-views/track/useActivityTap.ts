"use client";
// One tap starts, stops or switches: a second tap on the same activity within 400 ms is ignored; a
// tap stops a running activity, else starts it when parallel tracking is on or nothing runs, else
// switches to it.
import { useCallback, useMemo, useRef } from "react";
import type { TimeEntry } from "@/foundation/api/records";
import { useAuth } from "@/foundation/session/auth";
import { useToast } from "@/foundation/toast/ToastProvider";
import { useTimeTracking } from "@/tracking";

export const TAP_REPEAT_MS = 400;

export interface TapTracking {
  runningEntries: TimeEntry[];
  startTracking(activityId: number): Promise<void>;
  stopTracking(activityId?: number): Promise<void>;
  switchTracking(activityId: number, fromActivityId?: number): Promise<void>;
}

export interface TapRule {
  tap(activityId: number): Promise<void>;
}

/** The rule with its memory of the last accepted tap; the world is read at each tap. */
export function createTapRule(world: {
  now(): number;
  tracking(): TapTracking;
  parallel(): boolean;
  onError(message: string): void;
}): TapRule {
  let last: { activityId: number; at: number } | null = null;
  return {
    async tap(activityId) {
      const now = world.now();
      if (last && last.activityId === activityId && now - last.at < TAP_REPEAT_MS) return;
      last = { activityId, at: now };
      const tracking = world.tracking();
      const runs = tracking.runningEntries.some((e) => e.activity_id === activityId);
      try {
        if (runs) await tracking.stopTracking(activityId);
        else if (world.parallel() || tracking.runningEntries.length === 0) await tracking.startTracking(activityId);
        else await tracking.switchTracking(activityId);
      } catch (error) {
        world.onError((error instanceof Error && error.message) || "Failed to update tracking");
      }
    },
  };
}

export function useActivityTap() {
  const tracking = useTimeTracking();
  const { user } = useAuth();
  const { showToast } = useToast();
  const world = useRef({ tracking, parallel: false, showToast });
  world.current = { tracking, parallel: user?.parallel_tracking_enabled === true, showToast };
  const rule = useMemo(
    () =>
      createTapRule({
        now: () => Date.now(),
        tracking: () => world.current.tracking,
        parallel: () => world.current.parallel,
        onError: (message) => world.current.showToast(message, "error"),
      }),
    [],
  );
  const { runningEntries } = tracking;
  const isRunning = useCallback((activityId: number) => runningEntries.some((e) => e.activity_id === activityId), [runningEntries]);
  return { tap: rule.tap, isRunning, runningEntries };
}
