// Builds emojiCatalogue.json from Debian's Unicode data (unicode-data: emoji-test.txt) and CLDR
// annotations (unicode-cldr-core: en.xml, ru.xml): fully-qualified emoji up to version 14 without
// skin-tone variants, in the nine groups, each with its English and Russian keywords.
// Run: node make-emoji-catalogue.mjs (the JSON is committed; the build does not need the data).
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const MAX_VERSION = 14;
const MAX_KEYWORDS = 215;
const test = readFileSync('/usr/share/unicode/emoji/emoji-test.txt', 'utf8');
const annotationsOf = (lang) => {
  const xml = readFileSync(`/usr/share/unicode/cldr/common/annotations/${lang}.xml`, 'utf8');
  const out = new Map();
  for (const m of xml.matchAll(/<annotation cp="([^"]+)"( type="tts")?>([^<]*)<\/annotation>/g)) {
    const entry = out.get(m[1]) ?? { name: '', words: [] };
    if (m[2]) entry.name = m[3];
    else entry.words = m[3].split('|').map((w) => w.trim());
    out.set(m[1], entry);
  }
  return out;
};
const en = annotationsOf('en');
const ru = annotationsOf('ru');

const groupKey = (name) => name.toLowerCase().replace(/ & /g, '-').replace(/\s+/g, '-');
const skinTone = /[\u{1F3FB}-\u{1F3FF}]/u;
const bare = (text) => text.replace(/\uFE0F/g, '');
const unescape = (s) => s.replace(/&amp;/g, '&').replace(/&quot;/g, '"').replace(/&apos;/g, "'");

function keywords(emoji, name) {
  const words = [];
  const add = (text) => {
    const w = unescape(text).toLowerCase().trim();
    if (w && !words.includes(w)) words.push(w);
  };
  const e = en.get(emoji) ?? en.get(bare(emoji));
  const r = ru.get(emoji) ?? ru.get(bare(emoji));
  add(e?.name || name);
  for (const w of e?.words ?? []) add(w);
  if (r?.name) add(r.name);
  for (const w of r?.words ?? []) add(w);
  let text = '';
  for (const w of words) {
    const next = text ? `${text} ${w}` : w;
    if (next.length > MAX_KEYWORDS) break;
    text = next;
  }
  return text;
}

const groups = [];
let group = null;
for (const line of test.split('\n')) {
  const g = line.match(/^# group: (.+)$/);
  if (g) {
    group = g[1] === 'Component' ? null : { key: groupKey(g[1]), name: g[1], emojis: [] };
    if (group) groups.push(group);
    continue;
  }
  const m = line.match(/^[0-9A-F ]+; fully-qualified\s+# (\S+) E(\d+\.\d+) (.+)$/);
  if (!m || !group) continue;
  const [, emoji, version, name] = m;
  if (Number(version) > MAX_VERSION || skinTone.test(emoji)) continue;
  group.emojis.push([emoji, keywords(emoji, name)]);
}

writeFileSync(path.join(here, 'emojiCatalogue.json'), JSON.stringify({ maxVersion: MAX_VERSION, groups }) + '\n');
console.log(groups.map((g) => `${g.key} ${g.emojis.length}`).join(', '), groups.reduce((n, g) => n + g.emojis.length, 0));
