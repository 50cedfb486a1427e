// A bridge for the desktop sign-in suites that answers like the shell where the flows need it: the
// loopback wait stays pending until the test answers it (a cancel fails every pending wait 150 ms
// later, as the shell's listener does at its next look at the flag), events reach their listeners,
// windows are opened, listed and destroyed by label. Installed before any page script runs.
export function installProviderBridge() {
  let nextId = 1;
  const calls = [];
  const callbacks = new Map();
  const listeners = [];
  const windows = new Set(['main']);
  const waits = [];
  const answers = { tray_available: true, start_with_os_refused: false, start_oauth_server: 21849 };

  const deliver = (event, payload, target) => {
    for (const l of [...listeners]) {
      if (l.event !== event) continue;
      if (target !== null && l.target !== null && l.target !== target) continue;
      callbacks.get(l.handler)?.({ event, id: l.id, payload });
    }
  };
  const cancelWaits = () => {
    const cancelled = waits.splice(0);
    setTimeout(() => cancelled.forEach((w) => w.reject('OAuth sign-in was cancelled')), 150);
  };

  Object.defineProperty(window, '__qnShell', {
    value: Object.freeze({
      calls,
      windows: () => [...windows],
      emit: (event, payload, target = null) => deliver(event, payload, target),
      /** Answers the oldest pending wait: { value } or { error }; false when none waits. */
      answerWait(outcome) {
        const wait = waits.shift();
        if (!wait) return false;
        if ('error' in outcome) wait.reject(outcome.error);
        else wait.resolve(outcome.value);
        return true;
      },
      pendingWaits: () => waits.length,
      /** Listeners of an event (of one window's events, with `target`). */
      listeners: (event, target) => listeners.filter((l) => l.event === event && (target === undefined || l.target === target)).length,
    }),
  });

  window.__QUENLO_BRIDGE__ = Object.freeze({
    label: 'main',
    invoke(command, args = {}) {
      calls.push({ command, args });
      switch (command) {
        case 'plugin:event|listen': {
          const id = nextId++;
          listeners.push({ id, event: args.event, target: args.target ?? null, handler: args.handler });
          return Promise.resolve(id);
        }
        case 'plugin:event|unlisten': {
          const i = listeners.findIndex((l) => l.id === args.eventId);
          if (i >= 0) listeners.splice(i, 1);
          return Promise.resolve(null);
        }
        case 'plugin:window|get_all_windows':
          return Promise.resolve([...windows]);
        case 'plugin:window|destroy':
          windows.delete(args.label);
          return Promise.resolve(null);
        case 'open_oauth_webview':
          if (windows.has(args.label)) return Promise.reject(`a window with the label \`${args.label}\` already exists`);
          windows.add(args.label);
          return Promise.resolve(null);
        case 'start_oauth_server':
        case 'cancel_oauth_wait':
          cancelWaits();
          return Promise.resolve(answers[command] ?? null);
        case 'wait_for_oauth_callback':
          return new Promise((resolve, reject) => waits.push({ resolve, reject }));
      }
      return Promise.resolve(command in answers ? answers[command] : null);
    },
    callback(fn) {
      const id = nextId++;
      callbacks.set(id, fn);
      return id;
    },
    uncallback(id) {
      callbacks.delete(id);
    },
  });
}
