// Dates of documents ("Last updated"), written as the calendar date they name wherever the reader is.

/** The date in the locale (long month, numeric day and year, read in UTC); invalid input comes back as it is. */
export function formatDocumentDate(text: string, locale = "en-US"): string {
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return text;
  const options: Intl.DateTimeFormatOptions = { year: "numeric", month: "long", day: "numeric", timeZone: "UTC" };
  try {
    return new Intl.DateTimeFormat(locale, options).format(date);
  } catch {
    return new Intl.DateTimeFormat("en-US", options).format(date);
  }
}
