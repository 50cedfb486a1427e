// Personal access tokens, assistant connections, support conversations, the version checks and the
// answer of the API base itself (the client's reachability probe).
import { badRequest, notFound, reply, throwIfErrors } from '../http.mjs';
import { REQUIRED, iso, randomText } from '../store.mjs';

export const SCOPES = [
  { scope: 'time:read', label: 'Read your tracked time' },
  { scope: 'time:write', label: 'Record and correct your time' },
  { scope: 'structure:read', label: 'Read your activities, categories and goals' },
  { scope: 'structure:write', label: 'Change your activities, categories, goals and settings' },
];
const LIVE_TOKEN_LIMIT = 20;
const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function miscRoutes({ store, emit, config, apiOrigin }) {
  const serializeToken = (t) => ({ id: t.id, name: t.name, hint: t.hint, scopes: [...t.scopes], last_used_at: t.last_used_at, revoked_at: t.revoked_at });
  const tokensOf = (user) => [...store.db.accessTokens.values()].filter((t) => t.user_id === user.id).sort((a, b) => b.id - a.id);
  const liveTokens = (user) => tokensOf(user).filter((t) => !t.revoked_at);
  const threadsOf = (user) => [...store.db.supportThreads.values()].filter((t) => t.user_id === user.id);
  const unreadOf = (user) => threadsOf(user).reduce((n, t) => n + t.messages.filter((m) => m.direction === 'out' && m.unread).length, 0);
  const serializeThread = (t) => ({
    id: t.id, status: t.status, last_activity_at: t.messages.at(-1)?.created_at ?? null,
    messages: t.messages.map((m) => ({ id: m.id, direction: m.direction, body: m.body, created_at: m.created_at, unread: m.unread })),
  });

  return [
    ['GET', '', () => ({ service: 'quenlo', status: 'ok' }), { anonymous: true, ungated: true }],

    ['GET', 'version-policy/', () => structuredClone(config.versionPolicy), { anonymous: true, ungated: true }],
    ['GET', 'desktop-version/', () => structuredClone(config.desktopVersion), { anonymous: true, ungated: true }],

    // Revoked tokens stay listed (with their revocation time), newest first.
    ['GET', 'tokens/', ({ user }) => ({ tokens: tokensOf(user).map(serializeToken), scopes: SCOPES })],
    ['POST', 'tokens/', ({ user, body, now }) => {
      const errors = {};
      const name = typeof body?.name === 'string' ? body.name.trim() : '';
      if (!name) errors.name = REQUIRED;
      else if (name.length > 100) errors.name = 'Ensure this field has no more than 100 characters.';
      const known = SCOPES.map((s) => s.scope);
      if (!Array.isArray(body?.scopes) || !body.scopes.length) errors.scopes = 'Choose at least one permission.';
      else if (!body.scopes.every((s) => known.includes(s))) errors.scopes = 'Unknown permission.';
      throwIfErrors(errors);
      if (liveTokens(user).length >= LIVE_TOKEN_LIMIT) throw badRequest({ detail: `An account holds at most ${LIVE_TOKEN_LIMIT} tokens. Revoke one first.` });
      const value = `qn_${randomText(32).slice(0, 43)}`;
      const id = store.nextId('pat');
      const t = { id, user_id: user.id, name, hint: value.slice(-4), digest: store.sha256(value), scopes: [...new Set(body.scopes)], created_at: iso(now), last_used_at: null, revoked_at: null };
      store.db.accessTokens.set(id, t);
      return reply(201, { ...serializeToken(t), value });
    }],
    ['DELETE', 'tokens/:id/', ({ user, params, now }) => {
      const t = store.db.accessTokens.get(Number(params.id));
      if (!t || t.user_id !== user.id || t.revoked_at) throw notFound('Token not found.');
      t.revoked_at = iso(now);
      return reply(204);
    }],

    ['GET', 'oauth/connections/', ({ user }) => ({
      connections: [...store.db.connections.values()].filter((c) => c.user_id === user.id).map((c) => ({ id: c.id, client_name: c.client_name, scopes: [...c.scopes] })),
      mcp_server_url: `${apiOrigin()}/api/mcp/`,
    })],
    ['DELETE', 'oauth/connections/:id/', ({ user, params }) => {
      const c = store.db.connections.get(Number(params.id));
      if (!c || c.user_id !== user.id) throw notFound('Connection not found.');
      store.db.connections.delete(c.id);
      return reply(204);
    }],

    // Signed-in users write into their conversation; signed-out visitors give an address.
    ['POST', 'support/messages/', ({ user, body, now }) => {
      const errors = {};
      const message = typeof body?.message === 'string' ? body.message.trim() : '';
      if (!message) errors.message = REQUIRED;
      else if (message.length > 5000) errors.message = 'Ensure this field has no more than 5000 characters.';
      if (!user) {
        const email = typeof body?.email === 'string' ? body.email.trim() : '';
        if (!email) errors.email = REQUIRED;
        else if (!EMAIL_RE.test(email)) errors.email = 'Enter a valid email address.';
      }
      throwIfErrors(errors);
      if (!user) {
        store.db.outbox.push({ to: 'support', kind: 'support-message', from: body.email.trim(), body: message, at: iso(now) });
        return reply(201, { detail: 'Message sent.' });
      }
      let thread = body?.conversation_id != null ? store.db.supportThreads.get(Number(body.conversation_id)) : null;
      if (body?.conversation_id != null && (!thread || thread.user_id !== user.id)) throw notFound('Conversation not found.');
      if (!thread) {
        thread = { id: store.nextId('thread'), user_id: user.id, status: 'open', messages: [] };
        store.db.supportThreads.set(thread.id, thread);
      }
      thread.status = 'open';
      thread.messages.push({ id: store.nextId('message'), direction: 'in', body: message, created_at: iso(now), unread: false });
      return reply(201, { detail: 'Message sent.', conversation_id: thread.id });
    }, { optionalAuth: true }],
    ['GET', 'support/conversations/', ({ user }) => threadsOf(user).sort((a, b) => b.id - a.id).map(serializeThread)],
    ['POST', 'support/conversations/:id/read/', ({ user, params }) => {
      const t = store.db.supportThreads.get(Number(params.id));
      if (!t || t.user_id !== user.id) throw notFound('Conversation not found.');
      for (const m of t.messages) m.unread = false;
      emit(user.id, { type: 'support_read', unread: unreadOf(user), conversation_id: t.id });
      return { unread: unreadOf(user) };
    }],
    ['GET', 'support/unread/', ({ user }) => ({ unread: unreadOf(user) })],
  ];
}

// A reply from support, posted through the control port.
export function supportReply(store, emit, user, { conversation_id: conversationId, body }) {
  if (typeof body !== 'string' || !body.trim()) throw badRequest({ body: [REQUIRED] });
  let thread = conversationId != null ? store.db.supportThreads.get(Number(conversationId)) : null;
  if (conversationId != null && (!thread || thread.user_id !== user.id)) throw notFound('Conversation not found.');
  if (!thread) {
    thread = [...store.db.supportThreads.values()].filter((t) => t.user_id === user.id).sort((a, b) => b.id - a.id)[0];
  }
  if (!thread) {
    thread = { id: store.nextId('thread'), user_id: user.id, status: 'open', messages: [] };
    store.db.supportThreads.set(thread.id, thread);
  }
  const message = { id: store.nextId('message'), direction: 'out', body, created_at: iso(store.now()), unread: true };
  thread.messages.push(message);
  const unread = [...store.db.supportThreads.values()].filter((t) => t.user_id === user.id)
    .reduce((n, t) => n + t.messages.filter((m) => m.direction === 'out' && m.unread).length, 0);
  emit(user.id, { type: 'support_reply', unread, conversation_id: thread.id, message });
  return { conversation_id: thread.id, message, unread };
}

