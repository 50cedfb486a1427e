import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDouble } from './helpers.mjs';

test('a state file keeps what was created, and the sessions, across restarts', async () => {
  const stateFile = join(mkdtempSync(join(tmpdir(), 'double-state-')), 'state.json');

  const first = await startDouble({ stateFile });
  const tokens = await first.signIn();
  const created = await first.api('POST', 'tags/', { token: tokens.access, body: { name: 'Kept', color: '#3b82f6' } });
  assert.equal(created.status, 201);
  await first.close();

  const second = await startDouble({ stateFile });
  try {
    const tags = await second.api('GET', 'tags/', { token: tokens.access });
    assert.equal(tags.status, 200, 'the session from before the restart still holds');
    const list = Array.isArray(tags.body) ? tags.body : tags.body.results;
    assert.ok(list.some((t) => t.name === 'Kept'));
  } finally {
    await second.close();
  }
});
