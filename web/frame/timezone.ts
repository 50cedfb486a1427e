// Comparing the device's time zone with the profile's, and showing a zone to the user.

const UTC_NAMES = new Set(["UTC", "GMT", "Etc/GMT", "Etc/UTC", "Etc/GMT+0", "Etc/GMT-0", "Etc/GMT0"]);

function offsetName(zone: string, locale: string | undefined, at: Date): string | null {
  try {
    const part = new Intl.DateTimeFormat(locale, { timeZone: zone, timeZoneName: "shortOffset" })
      .formatToParts(at)
      .find((p) => p.type === "timeZoneName");
    return part?.value ?? null;
  } catch {
    return null;
  }
}

/** Equal names, both UTC under one of its names, or the same offset at this moment. */
export function sameZone(a: string, b: string, at: Date = new Date()): boolean {
  if (a === b) return true;
  if (UTC_NAMES.has(a) && UTC_NAMES.has(b)) return true;
  const offsetA = offsetName(a, "en-US", at);
  return offsetA !== null && offsetA === offsetName(b, "en-US", at);
}

/** "Europe/New_York" → "New York (GMT-5)": the last part of the name and its offset in the user's language. */
export function zoneLabel(zone: string, locale?: string, at: Date = new Date()): string {
  const city = (zone.split("/").pop() ?? zone).replace(/_/g, " ");
  const offset = offsetName(zone, locale, at);
  return offset ? `${city} (${offset})` : city;
}
