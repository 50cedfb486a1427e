// The words of the tag deletion: what the preview says and what the toast tells afterwards.

export function carryingText(entryCount: number): string {
  if (entryCount === 0) return "Nothing is tagged with it.";
  return `${entryCount} ${entryCount === 1 ? "stretch carries" : "stretches carry"} it.`;
}

/** The warning about stretches that only this tag keeps apart; none when there are none. */
export function joinWarning(wouldJoin: number): string | null {
  if (wouldJoin <= 0) return null;
  const pairs =
    wouldJoin === 1
      ? "One pair of stretches is kept apart only by this tag, and will be joined into a single stretch."
      : `${wouldJoin} pairs of stretches are kept apart only by this tag, and will be joined into single stretches.`;
  return `${pairs} That cannot be undone either.`;
}

export function deletedText(joined: number): string {
  if (joined <= 0) return "Tag deleted";
  return `Tag deleted. ${joined} ${joined === 1 ? "stretch was" : "stretches were"} joined back together.`;
}
