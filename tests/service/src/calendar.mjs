// Calendar arithmetic in a user's IANA time zone, on top of Intl only (the double keeps `ws` as its one
// dependency). Dates are "yyyy-MM-dd" texts; instants are epoch milliseconds.

const formatters = new Map();

function formatter(tz) {
  let f = formatters.get(tz);
  if (!f) {
    f = new Intl.DateTimeFormat('en-US', {
      timeZone: tz, hourCycle: 'h23', year: 'numeric', month: '2-digit', day: '2-digit',
      hour: '2-digit', minute: '2-digit', second: '2-digit',
    });
    formatters.set(tz, f);
  }
  return f;
}

export function isValidZone(tz) {
  if (typeof tz !== 'string' || !tz) return false;
  try {
    formatter(tz);
    return true;
  } catch {
    return false;
  }
}

export function zoneOr(tz, fallback = 'UTC') {
  return isValidZone(tz) ? tz : fallback;
}

function parts(ms, tz) {
  const out = {};
  for (const p of formatter(tz).formatToParts(new Date(ms))) out[p.type] = p.value;
  return { y: +out.year, m: +out.month, d: +out.day, h: +out.hour, mi: +out.minute, s: +out.second };
}

function offsetAt(ms, tz) {
  const p = parts(ms, tz);
  const whole = ms - (((ms % 1000) + 1000) % 1000);
  return Date.UTC(p.y, p.m - 1, p.d, p.h, p.mi, p.s) - whole;
}

const pad = (n, w = 2) => String(n).padStart(w, '0');

export function localDate(ms, tz) {
  const p = parts(ms, tz);
  return `${pad(p.y, 4)}-${pad(p.m)}-${pad(p.d)}`;
}

const DATE_RE = /^(\d{4})-(\d{2})-(\d{2})$/;

export function isDate(text) {
  const m = typeof text === 'string' && DATE_RE.exec(text);
  if (!m) return false;
  const t = Date.UTC(+m[1], +m[2] - 1, +m[3]);
  return new Date(t).toISOString().slice(0, 10) === text;
}

function dateToUtc(text) {
  const m = DATE_RE.exec(text);
  return Date.UTC(+m[1], +m[2] - 1, +m[3]);
}

const utcToDate = (t) => new Date(t).toISOString().slice(0, 10);

export function addDays(date, n) {
  return utcToDate(dateToUtc(date) + n * 86_400_000);
}

// 0 = Sunday ... 6 = Saturday
export function weekday(date) {
  return new Date(dateToUtc(date)).getUTCDay();
}

export function daysBetween(a, b) {
  return Math.round((dateToUtc(b) - dateToUtc(a)) / 86_400_000);
}

// Epoch ms of the local midnight that begins `date` in `tz`.
export function dayStart(date, tz) {
  const guess = dateToUtc(date);
  let t = guess - offsetAt(guess, tz);
  const second = offsetAt(t, tz);
  if (guess - second !== t) t = guess - second;
  return t;
}

export function startOfMonth(date) {
  return `${date.slice(0, 7)}-01`;
}

export function endOfMonth(date) {
  const [y, m] = date.split('-').map(Number);
  return utcToDate(Date.UTC(y, m, 0));
}

export function addMonths(date, n) {
  const [y, m] = date.split('-').map(Number);
  return utcToDate(Date.UTC(y, m - 1 + n, 1));
}

export function startOfWeek(date, weekStartDay = 1) {
  return addDays(date, -((weekday(date) - weekStartDay + 7) % 7));
}

// Inclusive date range of the period of `kind` ("day", "week", "month", "quarter", "year") holding `date`.
export function periodRange(kind, date, weekStartDay = 1) {
  switch (kind) {
    case 'day': return { start: date, end: date };
    case 'week': {
      const start = startOfWeek(date, weekStartDay);
      return { start, end: addDays(start, 6) };
    }
    case 'month': return { start: startOfMonth(date), end: endOfMonth(date) };
    case 'quarter': {
      const [y, m] = date.split('-').map(Number);
      const first = Math.floor((m - 1) / 3) * 3 + 1;
      const start = `${pad(y, 4)}-${pad(first)}-01`;
      return { start, end: endOfMonth(addMonths(start, 2)) };
    }
    case 'year': return { start: `${date.slice(0, 4)}-01-01`, end: `${date.slice(0, 4)}-12-31` };
    default: return null;
  }
}

export const DAY_NAMES = ['sunday', 'monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday'];
