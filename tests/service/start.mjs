#!/usr/bin/env node
// Starts the service double:
//   node tests/service/start.mjs [--port 8000] [--control-port 8001] [--host 127.0.0.1] [--seed default]
//                                [--state-file PATH]   keep the state in PATH between runs
//                                [--google-port N] [--apple-port N]   fake sign-in providers (test builds)
// Port 0 picks a free port. The chosen ports are printed as one JSON line on stdout.
import { parseArgs } from 'node:util';
import { startServiceDouble } from './src/server.mjs';

const { values } = parseArgs({
  options: {
    port: { type: 'string' },
    'control-port': { type: 'string' },
    host: { type: 'string' },
    seed: { type: 'string' },
    'state-file': { type: 'string' },
    'google-port': { type: 'string' },
    'apple-port': { type: 'string' },
  },
});

const port = Number(values.port ?? process.env.PORT ?? 8000);
const controlPort = Number(values['control-port'] ?? process.env.CONTROL_PORT ?? 8001);
if (!Number.isInteger(port) || !Number.isInteger(controlPort) || port < 0 || controlPort < 0) {
  console.error('service double: ports must be integers from 0');
  process.exit(2);
}

try {
  const providerPort = (name) => (values[name] === undefined ? undefined : Number(values[name]));
  const double = await startServiceDouble({
    port, controlPort, host: values.host ?? process.env.HOST ?? '127.0.0.1', seed: values.seed ?? process.env.SEED ?? 'default',
    stateFile: values['state-file'] ?? process.env.STATE_FILE, googlePort: providerPort('google-port'), applePort: providerPort('apple-port'),
  });
  process.stdout.write(`${JSON.stringify({ event: 'listening', apiPort: double.apiPort, controlPort: double.controlPort, apiBase: double.apiBase, wsUrl: double.wsUrl, controlUrl: double.controlUrl, providerPorts: double.providerPorts })}\n`);
  const stop = async () => {
    await double.close();
    process.exit(0);
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
} catch (e) {
  console.error(`service double: ${e.message}`);
  process.exit(1);
}
