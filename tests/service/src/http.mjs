// Small pieces shared by the API and the control port: errors that carry an answer, body reading,
// JSON answers, path patterns.

export class HttpError extends Error {
  constructor(status, body, headers = {}) {
    super(typeof body?.detail === 'string' ? body.detail : `HTTP ${status}`);
    this.status = status;
    this.body = body;
    this.headers = headers;
  }
}

export const fail = (status, body, headers) => new HttpError(status, body, headers);
export const notFound = (detail = 'Not found.') => fail(404, { detail });
export const badRequest = (body) => fail(400, typeof body === 'string' ? { detail: body } : body);

// Field errors in the shape the client reads: { field: ["message"] }.
export function fieldErrors(errors) {
  const body = {};
  for (const [k, v] of Object.entries(errors)) if (v) body[k] = Array.isArray(v) ? v : [v];
  return Object.keys(body).length ? body : null;
}

export function throwIfErrors(errors) {
  const body = fieldErrors(errors);
  if (body) throw badRequest(body);
}

export const MAX_BODY = 5 * 1024 * 1024;

export function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > MAX_BODY) {
        reject(fail(413, { detail: 'Request body too large.' }));
        req.destroy();
        return;
      }
      chunks.push(c);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

export function parseJson(text) {
  if (!text || !text.trim()) return undefined;
  try {
    return JSON.parse(text);
  } catch (e) {
    throw badRequest({ detail: `JSON parse error - ${e.message}` });
  }
}

export function send(res, status, body, headers = {}) {
  if (res.headersSent || res.destroyed) return;
  const h = { ...headers };
  let payload = '';
  if (status !== 204 && status !== 205 && body !== undefined) {
    if (typeof body === 'string' || Buffer.isBuffer(body)) {
      payload = body;
      if (!Object.keys(h).some((k) => k.toLowerCase() === 'content-type')) h['Content-Type'] = 'text/plain; charset=utf-8';
    } else {
      payload = JSON.stringify(body);
      if (!Object.keys(h).some((k) => k.toLowerCase() === 'content-type')) h['Content-Type'] = 'application/json';
    }
  }
  res.writeHead(status, h);
  res.end(payload);
}

// A pattern is matched against the request path. "re:<regex>" is a regular expression; any other text is
// a glob where "*" matches any run of characters. A pattern without a leading "/" is relative to "/api/".
export function pathMatcher(pattern) {
  if (typeof pattern !== 'string' || !pattern) return () => true;
  if (pattern.startsWith('re:')) {
    const re = new RegExp(pattern.slice(3));
    return (path) => re.test(path);
  }
  const full = pattern.startsWith('/') ? pattern : `/api/${pattern}`;
  const re = new RegExp(`^${full.split('*').map((s) => s.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*')}$`);
  return (path) => re.test(path);
}

export function methodMatches(rule, method) {
  return !rule.method || rule.method === '*' || rule.method.toUpperCase() === method;
}

// A handler's answer with a status and headers other than a plain 200 JSON answer.
const REPLY = Symbol('reply');
export const reply = (status, body, headers = {}) => ({ [REPLY]: true, status, body, headers });
export const isReply = (v) => Boolean(v && v[REPLY]);

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
