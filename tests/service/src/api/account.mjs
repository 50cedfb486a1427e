// Sign-in, tokens, profile, password, e-mail verification, device codes, agreements, unsubscribe.
import { isValidZone } from '../calendar.mjs';
import { badRequest, reply, fail, notFound, throwIfErrors } from '../http.mjs';
import { CURRENT_TERMS, REQUIRED, iso, randomText } from '../store.mjs';
import { SETTING_DEFAULTS } from '../seed.mjs';

const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const PASSWORD_MIN = 8;

const RANGES = {
  pomodoro_focus_duration: [1, 120],
  pomodoro_short_break_duration: [1, 60],
  pomodoro_long_break_duration: [1, 120],
  pomodoro_sessions_before_long_break: [1, 10],
  pomodoro_extra_focus_minutes: [1, 60],
  pomodoro_extra_break_minutes: [1, 60],
};
const SOUND_KEYS = ['pomodoro_sound_focus_end', 'pomodoro_sound_break_end', 'pomodoro_sound_extra_time'];
const SOUND_IDS = ['beep', 'achievement', 'cheerful', 'chime', 'gentle-alarm', 'relax', 'soft-bells', 'sorted', 'successful', 'tiny-bell'];

function checkEmail(email, errors) {
  if (email === undefined || email === null || email === '') errors.email = REQUIRED;
  else if (typeof email !== 'string' || !EMAIL_RE.test(email.trim())) errors.email = 'Enter a valid email address.';
}

function checkNewPassword(pw, confirm, errors, keys) {
  const [pwKey, confirmKey] = keys;
  if (!pw) errors[pwKey] = REQUIRED;
  else if (typeof pw !== 'string' || pw.length < PASSWORD_MIN) errors[pwKey] = `This password is too short. It must contain at least ${PASSWORD_MIN} characters.`;
  if (!confirm) errors[confirmKey] = REQUIRED;
  else if (pw && confirm !== pw) errors[confirmKey] = 'Passwords do not match.';
}

export function accountRoutes({ store, emit, config }) {
  const broadcastProfile = (user) => emit(user.id, { type: 'profile_changed', user: store.profile(user) });

  function createUser({ email, password, timezone, name = '' }) {
    const id = store.nextId('user');
    const user = {
      id, email: email.trim(), password: password ?? null, name, is_email_verified: !password, has_password: Boolean(password),
      timezone: isValidZone(timezone) ? timezone : config.defaultTimezone, settings: { ...SETTING_DEFAULTS },
      terms: null, marketing: { answered: false, answer: false, address_confirmed: false, suppressed: false },
    };
    store.db.users.set(id, user);
    return user;
  }

  // A social sign-in code "email:<address>" signs in (or signs up) that address; "invalid" is refused;
  // any other code signs in the first user of the seed.
  function socialSignIn(provider, body) {
    const errors = {};
    if (!body?.authorization_code) errors.authorization_code = REQUIRED;
    if (!body?.redirect_uri) errors.redirect_uri = REQUIRED;
    if (provider === 'apple' && !body?.client_id) errors.client_id = REQUIRED;
    throwIfErrors(errors);
    const code = String(body.authorization_code);
    if (code === 'invalid') throw badRequest({ detail: `${provider === 'google' ? 'Google' : 'Apple'} sign-in failed: the code is invalid or expired.` });
    let user;
    if (code.startsWith('email:')) {
      const email = code.slice(6);
      user = store.userByEmail(email) ?? createUser({ email, timezone: body.timezone, name: email.split('@')[0] });
    } else {
      user = [...store.db.users.values()][0];
      if (!user) throw badRequest({ detail: 'No account is linked to this sign-in.' });
    }
    return reply(200, store.authAnswer(user, { social_account: { provider, name: user.name || user.email } }));
  }

  return [
    ['POST', 'auth/login/', ({ body }) => {
      const errors = {};
      if (!body?.email) errors.email = REQUIRED;
      if (!body?.password) errors.password = REQUIRED;
      throwIfErrors(errors);
      const user = store.userByEmail(body.email);
      if (!user || !user.password || user.password !== body.password) throw fail(401, { detail: 'Invalid email or password.' });
      return store.authAnswer(user);
    }, { anonymous: true }],

    ['POST', 'auth/signup/', ({ body }) => {
      const errors = {};
      checkEmail(body?.email, errors);
      if (!errors.email && store.userByEmail(body.email)) errors.email = 'A user with this email already exists.';
      checkNewPassword(body?.password, body?.password_confirm, errors, ['password', 'password_confirm']);
      throwIfErrors(errors);
      const user = createUser({ email: body.email, password: body.password, timezone: body.timezone });
      store.mail(user, 'verify-email');
      return reply(201, store.authAnswer(user));
    }, { anonymous: true }],

    ['POST', 'auth/google/', ({ body }) => socialSignIn('google', body), { anonymous: true }],
    ['POST', 'auth/apple/', ({ body }) => socialSignIn('apple', body), { anonymous: true }],

    ['POST', 'token/refresh/', ({ body }) => {
      if (!body?.refresh) throw badRequest({ refresh: [REQUIRED] });
      const tokens = store.refresh(String(body.refresh));
      if (!tokens) throw fail(401, { detail: 'Token is invalid or expired', code: 'token_not_valid' });
      return tokens;
    }, { anonymous: true }],

    ['GET', 'auth/profile/', ({ user }) => ({ user: store.profile(user) })],

    ['PATCH', 'auth/profile/', ({ user, body }) => {
      const changes = body && typeof body === 'object' && !Array.isArray(body) ? body : {};
      const errors = {};
      const apply = {};
      for (const [key, value] of Object.entries(changes)) {
        if (key === 'timezone') {
          if (!isValidZone(value)) errors.timezone = `"${value}" is not a valid time zone.`;
          else apply.timezone = value;
        } else if (key === 'name') {
          if (typeof value !== 'string' || value.length > 150) errors.name = 'Enter a name of at most 150 characters.';
          else apply.name = value;
        } else if (!(key in SETTING_DEFAULTS)) {
          continue; // read-only or unknown keys are ignored
        } else if (RANGES[key]) {
          const [lo, hi] = RANGES[key];
          if (!Number.isInteger(value) || value < lo || value > hi) errors[key] = `Ensure this value is an integer between ${lo} and ${hi}.`;
          else apply[key] = value;
        } else if (SOUND_KEYS.includes(key)) {
          if (!SOUND_IDS.includes(value)) errors[key] = `"${value}" is not a valid choice.`;
          else apply[key] = value;
        } else if (typeof value !== 'boolean') errors[key] = 'Must be a valid boolean.';
        else apply[key] = value;
      }
      throwIfErrors(errors);
      for (const [key, value] of Object.entries(apply)) {
        if (key === 'timezone' || key === 'name') user[key] = value;
        else user.settings[key] = value;
      }
      if (Object.keys(apply).length) broadcastProfile(user);
      return { user: store.profile(user) };
    }],

    ['POST', 'auth/logout/', ({ body }) => {
      if (body?.refresh) store.db.refreshTokens.delete(String(body.refresh));
      return { detail: 'Signed out.' };
    }, { anonymous: true }],

    ['POST', 'auth/verify-email/', ({ body }) => {
      if (!body?.token) throw badRequest({ token: [REQUIRED] });
      const mail = store.db.outbox.find((m) => m.kind === 'verify-email' && m.token === body.token && !m.used);
      if (!mail) throw badRequest({ token: ['This verification link is invalid or has expired.'] });
      mail.used = true;
      const user = store.user(mail.user_id);
      if (!user) throw badRequest({ token: ['This verification link is invalid or has expired.'] });
      user.is_email_verified = true;
      broadcastProfile(user);
      return { message: 'Email verified.', user: store.profile(user) };
    }, { anonymous: true }],

    ['POST', 'auth/resend-verification/', ({ body }) => {
      const errors = {};
      checkEmail(body?.email, errors);
      throwIfErrors(errors);
      const user = store.userByEmail(body.email);
      if (user && !user.is_email_verified) store.mail(user, 'verify-email');
      return { detail: 'If the address needs verifying, a new link is on its way.' };
    }, { anonymous: true }],

    ['POST', 'auth/forgot-password/', ({ body }) => {
      const errors = {};
      checkEmail(body?.email, errors);
      throwIfErrors(errors);
      const user = store.userByEmail(body.email);
      if (user) store.mail(user, 'reset-password');
      return { detail: 'If an account exists for this address, a reset link is on its way.' };
    }, { anonymous: true }],

    ['POST', 'auth/reset-password/', ({ body }) => {
      const errors = {};
      if (!body?.token) errors.token = REQUIRED;
      checkNewPassword(body?.new_password, body?.new_password_confirm, errors, ['new_password', 'new_password_confirm']);
      throwIfErrors(errors);
      const mail = store.db.outbox.find((m) => m.kind === 'reset-password' && m.token === body.token && !m.used);
      const user = mail && store.user(mail.user_id);
      if (!user) throw badRequest({ token: ['This reset link is invalid or has expired.'] });
      mail.used = true;
      user.password = body.new_password;
      user.has_password = true;
      store.endSessions(user.id);
      return { detail: 'Password has been reset.' };
    }, { anonymous: true }],

    ['POST', 'auth/change-password/', ({ user, body }) => {
      const errors = {};
      if (user.has_password) {
        if (!body?.current_password) errors.current_password = REQUIRED;
        else if (body.current_password !== user.password) errors.current_password = 'Your current password is incorrect.';
      }
      checkNewPassword(body?.new_password, body?.new_password_confirm, errors, ['new_password', 'new_password_confirm']);
      throwIfErrors(errors);
      user.password = body.new_password;
      const hadPassword = user.has_password;
      user.has_password = true;
      store.endSessions(user.id);
      if (!hadPassword) broadcastProfile(user);
      return { detail: hadPassword ? 'Password changed.' : 'Password created.', tokens: store.issueTokens(user.id), user: store.profile(user) };
    }],

    ['POST', 'auth/clear-all-data/', ({ user, body }) => {
      if (body?.confirmation !== 'delete') throw badRequest({ confirmation: ['Type "delete" to confirm.'] });
      store.clearData(user);
      emit(user.id, { type: 'structure_changed', what: 'categories' });
      emit(user.id, { type: 'structure_changed', what: 'activities' });
      emit(user.id, { type: 'current_state', entry: null });
      return { detail: 'All data cleared.' };
    }],

    ['POST', 'auth/delete-account/', ({ user, body }) => {
      if (body?.confirmation !== 'delete') throw badRequest({ confirmation: ['Type "delete" to confirm.'] });
      store.removeUser(user);
      store.db.users.delete(user.id);
      store.endSessions(user.id);
      return reply(204);
    }],

    ['GET', 'auth/analytics-identity/', ({ user }) => ({ hash: store.sha256(`quenlo-analytics:${user.email.toLowerCase()}`) })],

    ['GET', 'auth/device/lookup/', ({ query }) => {
      const code = query.get('user_code');
      if (!code) throw badRequest({ user_code: [REQUIRED] });
      const d = store.db.deviceCodes.get(code.trim().toUpperCase());
      if (!d) throw notFound('This code is unknown or has expired.');
      return { user_code: d.user_code, device_name: d.device_name };
    }],

    ['POST', 'auth/device/approve/', ({ user, body }) => {
      const errors = {};
      if (!body?.user_code) errors.user_code = REQUIRED;
      if (typeof body?.approved !== 'boolean') errors.approved = REQUIRED;
      throwIfErrors(errors);
      const d = store.db.deviceCodes.get(String(body.user_code).trim().toUpperCase());
      if (!d) throw notFound('This code is unknown or has expired.');
      d.approved = body.approved;
      d.user_id = user.id;
      return { user_code: d.user_code, device_name: d.device_name };
    }],

    ['POST', 'oauth/authorize/', ({ user, body }) => {
      const errors = {};
      for (const k of ['client_id', 'redirect_uri', 'code_challenge']) if (!body?.[k]) errors[k] = REQUIRED;
      if (typeof body?.approved !== 'boolean') errors.approved = REQUIRED;
      throwIfErrors(errors);
      const client = store.db.oauthClients.get(body.client_id);
      if (!client) throw badRequest({ client_id: ['Unknown application.'] });
      if (!client.redirect_uris.includes(body.redirect_uri)) throw badRequest({ redirect_uri: ['This redirect address is not registered for the application.'] });
      const target = new URL(body.redirect_uri);
      if (body.approved) {
        const code = randomText(18);
        store.db.oauthCodes.set(code, { user_id: user.id, client_id: client.client_id, scope: body.scope ?? '' });
        target.searchParams.set('code', code);
        const id = Math.max(0, ...store.db.connections.keys()) + 1;
        store.db.connections.set(id, { id, user_id: user.id, client_name: client.client_name, scopes: String(body.scope ?? '').split(' ').filter(Boolean) });
      } else target.searchParams.set('error', 'access_denied');
      if (body.state) target.searchParams.set('state', body.state);
      return { redirect_to: target.toString() };
    }],

    ['GET', 'terms/current/', () => ({ ...CURRENT_TERMS })],
    ['GET', 'terms/accepted/', ({ user }) => {
      if (!user.terms) throw notFound('No terms have been accepted yet.');
      return { ...CURRENT_TERMS, version: user.terms.version, accepted_at: user.terms.accepted_at };
    }],
    ['GET', 'agreements/', ({ user }) => store.agreements(user)],
    ['POST', 'agreements/', ({ user, body, now }) => {
      const errors = {};
      if (body?.terms_version !== undefined && body.terms_version !== CURRENT_TERMS.version) errors.terms_version = 'These are not the current terms.';
      if (body?.marketing !== undefined && typeof body.marketing !== 'boolean') errors.marketing = 'Must be a valid boolean.';
      throwIfErrors(errors);
      if (body?.terms_version !== undefined) user.terms = { version: body.terms_version, accepted_at: iso(now) };
      if (body?.marketing !== undefined) user.marketing = { ...user.marketing, answered: true, answer: body.marketing, wording: body.marketing_wording ?? null };
      return store.agreements(user);
    }],

    ['GET', 'unsubscribe/:token/', ({ params }) => unsubscribeStanding(store, params.token, false), { anonymous: true }],
    ['POST', 'unsubscribe/:token/', ({ params }) => unsubscribeStanding(store, params.token, true), { anonymous: true }],
  ];
}

function unsubscribeStanding(store, token, confirm) {
  const t = store.db.unsubscribeTokens.get(decodeURIComponent(token));
  const user = t && store.user(t.user_id);
  if (!user) throw notFound('This unsubscribe link is invalid.');
  if (confirm) user.marketing.suppressed = true;
  const [name, domain] = user.email.split('@');
  return { email: `${name.slice(0, 1)}***@${domain}`, suppressed: user.marketing.suppressed };
}
