// The texts of the not-found page's timer.

/** Hours, minutes and seconds of two digits each, joined by colons; hours go past 24. */
export function lostClock(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(Math.floor(whole / 3600))}:${two(Math.floor((whole % 3600) / 60))}:${two(whole % 60)}`;
}

export function recoveryLine(seconds: number): string {
  return seconds < 10 ? "Quick recovery. Well done." : "Not your most productive session, but it counts.";
}
