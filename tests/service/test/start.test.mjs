import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(new URL('../start.mjs', import.meta.url));

test('start.mjs on port 0 prints its ports as one JSON line and stops on SIGTERM', async () => {
  const child = spawn(process.execPath, [script, '--port', '0', '--control-port', '0', '--seed', 'empty'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let text = '';
  child.stdout.setEncoding('utf8');
  while (!text.includes('\n')) {
    const [chunk] = await once(child.stdout, 'data');
    text += chunk;
  }
  const info = JSON.parse(text.split('\n')[0]);
  assert.equal(info.event, 'listening');
  assert.ok(info.apiPort > 0 && info.controlPort > 0 && info.apiPort !== info.controlPort);
  assert.equal(info.apiBase, `http://127.0.0.1:${info.apiPort}/api/`);
  const health = await (await fetch(`http://127.0.0.1:${info.controlPort}/health`)).json();
  assert.equal(health.seed, 'empty');
  child.kill('SIGTERM');
  const [code] = await once(child, 'exit');
  assert.equal(code, 0);
});
