// The realtime channel at "/ws/time-tracking/": one socket per window, keyed by the signed-in user.
import { WebSocketServer } from 'ws';

export const REALTIME_PATH = '/ws/time-tracking/';
const POMODORO_PHASES = ['focus', 'short_break', 'long_break'];

export function createRealtime({ store, log }) {
  const wss = new WebSocketServer({ noServer: true, maxPayload: 1024 * 1024 });
  const clients = new Set(); // { ws, userId, caps, connectedAt, id }
  let nextId = 0;

  const sendTo = (client, message) => {
    if (client.ws.readyState !== client.ws.OPEN) return false;
    client.ws.send(JSON.stringify(message));
    client.sent.push(message.type);
    return true;
  };

  // Sends a message to every socket of the user; answers how many got it.
  const emit = (userId, message) => {
    let n = 0;
    for (const c of clients) if (c.userId === userId && sendTo(c, message)) n++;
    return n;
  };

  function onMessage(client, text) {
    let msg;
    try {
      msg = JSON.parse(text);
    } catch {
      sendTo(client, { type: 'error', message: 'Messages are JSON objects.' });
      return;
    }
    client.received.push(msg?.type ?? null);
    const user = store.user(client.userId);
    if (!user) {
      client.ws.close(4001, 'Account no longer exists');
      return;
    }
    switch (msg?.type) {
      case 'ping':
        sendTo(client, { type: 'pong' });
        break;
      case 'get_current_state':
        sendTo(client, { type: 'current_state', entry: store.serializeEntry(store.currentOf(user)) });
        break;
      case 'get_pomodoro_state':
        sendTo(client, { type: 'pomodoro_state', state: store.pomodoroOf(user.id) });
        break;
      case 'update_pomodoro_state': {
        const state = msg.state;
        const readable = state && typeof state === 'object' && typeof state.deviceId === 'string'
          && (state.active === false || (state.active === true && POMODORO_PHASES.includes(state.phase)
            && typeof state.phaseStartTime === 'string' && typeof state.phaseDurationMs === 'number'));
        if (!readable) {
          sendTo(client, { type: 'error', message: 'Invalid pomodoro state.' });
          break;
        }
        const kept = state.active ? state : { deviceId: state.deviceId, active: false };
        store.setPomodoro(user.id, kept);
        emit(user.id, { type: 'pomodoro_state_changed', state: kept });
        break;
      }
      default:
        sendTo(client, { type: 'error', message: `Unknown message type: ${msg?.type}` });
    }
  }

  // Takes over an upgrade request. Refuses it with 401 when the token is missing, unknown or expired.
  function handleUpgrade(req, socket, head, url) {
    const token = url.searchParams.get('token') ?? '';
    const check = store.checkAccess(token);
    if (!check.user) {
      log.status(req, 401);
      socket.end('HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{"detail":"Invalid or expired token."}');
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => {
      log.status(req, 101);
      const client = {
        id: ++nextId, ws, userId: check.user.id, caps: (url.searchParams.get('caps') ?? '').split(',').filter(Boolean),
        connectedAt: new Date(store.now()).toISOString(), sent: [], received: [],
      };
      clients.add(client);
      ws.on('message', (data, isBinary) => { if (!isBinary) onMessage(client, data.toString('utf8')); });
      ws.on('close', () => clients.delete(client));
      ws.on('error', () => clients.delete(client));
    });
  }

  const list = () => [...clients].map((c) => ({ id: c.id, user_id: c.userId, caps: c.caps, connected_at: c.connectedAt, sent: [...c.sent], received: [...c.received] }));

  // Ends sockets (of one user, or all); `terminate` drops them without a closing handshake.
  function drop(userId, { terminate = false, code = 1001, reason = 'Going away' } = {}) {
    let n = 0;
    for (const c of [...clients]) {
      if (userId != null && c.userId !== userId) continue;
      if (terminate) c.ws.terminate();
      else c.ws.close(code, reason);
      clients.delete(c);
      n++;
    }
    return n;
  }

  const close = () => {
    drop(null, { terminate: true });
    wss.close();
  };

  return { emit, handleUpgrade, list, drop, close };
}
