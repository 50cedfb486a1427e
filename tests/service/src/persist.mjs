// Keeps the double's state in a file between runs, for local use of the
// program: loaded at start when the file exists, written (whole, through a
// temporary file and a rename) shortly after every change and on close.
import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';

const replacer = (_key, value) => {
  if (value instanceof Map) return { __map: [...value.entries()] };
  if (value instanceof Set) return { __set: [...value.values()] };
  return value;
};

const reviver = (_key, value) => {
  if (value && typeof value === 'object' && !Array.isArray(value)) {
    if (Array.isArray(value.__map) && Object.keys(value).length === 1) return new Map(value.__map);
    if (Array.isArray(value.__set) && Object.keys(value).length === 1) return new Set(value.__set);
  }
  return value;
};

export const serialize = (db) => JSON.stringify(db, replacer);
export const deserialize = (text) => JSON.parse(text, reviver);

export function createPersistence(file, store, { delayMs = 200 } = {}) {
  let timer = null;
  const save = () => {
    clearTimeout(timer);
    timer = null;
    const tmp = `${file}.tmp`;
    writeFileSync(tmp, serialize(store.db));
    renameSync(tmp, file);
  };
  return {
    // Replaces the seed with the saved state; false when there is none.
    load() {
      if (!existsSync(file)) return false;
      store.db = deserialize(readFileSync(file, 'utf8'));
      return true;
    },
    changed() {
      if (!timer) timer = setTimeout(save, delayMs);
    },
    flush() {
      if (timer) save();
    },
  };
}
