"use client";
// The not-found page's timer: it starts when the visitor arrives and logs the time lost once stopped.
import { useEffect, useRef, useState } from "react";
import { Square } from "lucide-react";
import { cn } from "@/foundation/cn";
import { lostClock, recoveryLine } from "./lostTimer";

export function LostTimer() {
  const startedAt = useRef<number | null>(null);
  const [seconds, setSeconds] = useState(0);
  const [stopped, setStopped] = useState(false);

  useEffect(() => {
    if (stopped) return;
    startedAt.current ??= Date.now();
    const tick = setInterval(() => setSeconds(Math.floor((Date.now() - (startedAt.current ?? Date.now())) / 1000)), 1000);
    return () => clearInterval(tick);
  }, [stopped]);

  const stop = () => {
    if (startedAt.current !== null) setSeconds(Math.floor((Date.now() - startedAt.current) / 1000));
    setStopped(true);
  };

  return (
    <div className="mx-auto w-full max-w-md">
      <div className="flex items-center gap-4 rounded-2xl border border-black/10 bg-white/70 p-4 shadow-sm dark:border-white/10 dark:bg-white/5">
        <span aria-hidden className={cn("size-3 shrink-0 rounded-full", stopped ? "bg-gray-400" : "qn-pulse-dot bg-[#fb8500]")} />
        <div className="min-w-0 flex-1 text-left">
          <div className="text-xs font-medium uppercase tracking-wider text-[var(--landing-muted)]">Getting lost</div>
          <div className="font-mono text-2xl tabular-nums" role="timer" aria-label="Time spent lost">
            {lostClock(seconds)}
          </div>
        </div>
        {!stopped && (
          <button
            type="button"
            onClick={stop}
            aria-label="Stop the timer"
            className="flex size-11 shrink-0 items-center justify-center rounded-lg bg-[#fb8500] text-white hover:bg-[#e07700]"
          >
            <Square className="size-4 fill-current" />
          </button>
        )}
      </div>
      <div className="mt-3 text-sm text-[var(--landing-muted)]" aria-live="polite">
        {stopped ? (
          <>
            <p>
              Logged <strong className="text-[var(--landing-fg)]">{lostClock(seconds)}</strong> to <em>Getting lost</em>.
            </p>
            <p>{recoveryLine(seconds)}</p>
          </>
        ) : (
          <p>Started the moment you arrived. Stop it whenever you are ready to move on.</p>
        )}
      </div>
    </div>
  );
}
