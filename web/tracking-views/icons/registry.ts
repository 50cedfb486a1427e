"use client";
// Stored icon values ("", an emoji, or "icon:" and a registry key) and the glyphs behind the keys.
// Each icon set is its own chunk, loaded the first time a key of it is drawn.
import { useEffect, useSyncExternalStore } from "react";
import type { IconType } from "react-icons";
import { iconKeysBySet, type IconSetId } from "./iconKeys";

export const ICON_PREFIX = "icon:";

type GlyphModule = Record<string, unknown>;

const setLoaders: Record<IconSetId, () => Promise<GlyphModule>> = {
  fa: () => import("./sets/fa"),
  md: () => import("./sets/md"),
  bi: () => import("./sets/bi"),
  gi: () => import("./sets/gi"),
  ai: () => import("./sets/ai"),
};

const glyphOfKey = new Map<string, { set: IconSetId; name: string }>();
for (const set of Object.keys(iconKeysBySet) as IconSetId[]) {
  for (const [key, name] of Object.entries(iconKeysBySet[set])) glyphOfKey.set(key, { set, name });
}

const loadedSets = new Map<IconSetId, Record<string, IconType>>();
const loadingSets = new Map<IconSetId, Promise<Record<string, IconType> | null>>();
const listeners = new Set<() => void>();
let version = 0;

function loadSet(set: IconSetId): Promise<Record<string, IconType> | null> {
  const done = loadedSets.get(set);
  if (done) return Promise.resolve(done);
  let job = loadingSets.get(set);
  if (!job) {
    job = setLoaders[set]()
      .then((module) => {
        const glyphs = module as Record<string, IconType>;
        loadedSets.set(set, glyphs);
        version++;
        for (const listener of [...listeners]) listener();
        return glyphs;
      })
      .catch(() => null)
      .finally(() => loadingSets.delete(set));
    loadingSets.set(set, job);
  }
  return job;
}

function glyphNow(key: string): IconType | null {
  const entry = glyphOfKey.get(key);
  if (!entry) return null;
  return loadedSets.get(entry.set)?.[entry.name] ?? null;
}

export const activityIconRegistry = {
  keys: [...glyphOfKey.keys()],
  has: (key: string) => glyphOfKey.has(key),
  setOf: (key: string): IconSetId | null => glyphOfKey.get(key)?.set ?? null,
  /** The glyph when its set is loaded, else null. */
  glyph: glyphNow,
  async load(key: string): Promise<IconType | null> {
    const entry = glyphOfKey.get(key);
    if (!entry) return null;
    const glyphs = await loadSet(entry.set);
    return glyphs?.[entry.name] ?? null;
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

/** The registry key of an "icon:" value, or null. */
export function registryKey(value: string | null | undefined): string | null {
  return value && value.startsWith(ICON_PREFIX) ? value.slice(ICON_PREFIX.length) : null;
}

/** The value when it can be drawn: none for an empty value or an "icon:" key the registry lacks. */
export function shownIconValue(value: string | null | undefined): string | null {
  if (!value) return null;
  const key = registryKey(value);
  if (key !== null && !activityIconRegistry.has(key)) return null;
  return value;
}

/** The glyph of a known "icon:" value (once its set is loaded), else null. */
export function registryGlyph(value: string | null | undefined): IconType | null {
  const key = registryKey(value);
  return key === null ? null : glyphNow(key);
}

const getVersion = () => version;

/** The glyph of a known "icon:" value, loading its set on first use. */
export function useRegistryGlyph(value: string | null | undefined): IconType | null {
  useSyncExternalStore(activityIconRegistry.subscribe, getVersion, getVersion);
  const key = registryKey(value);
  useEffect(() => {
    if (key !== null) void activityIconRegistry.load(key);
  }, [key]);
  return key === null ? null : glyphNow(key);
}
