// The emoji the icon picker offers, up to Emoji 14 in nine groups, each with English and Russian
// keywords. About 200 KB: loaded only when first asked for.
export interface EmojiGroup {
  key: string;
  name: string;
  /** Pairs of the emoji and its keyword text. */
  emojis: [string, string][];
}

export interface EmojiCatalogue {
  maxVersion: number;
  groups: EmojiGroup[];
}

let loading: Promise<EmojiCatalogue> | null = null;

export const emojiCatalogue = {
  load(): Promise<EmojiCatalogue> {
    loading ??= import("./data/emojiCatalogue.json").then((m) => (m.default ?? m) as unknown as EmojiCatalogue);
    loading.catch(() => (loading = null));
    return loading;
  },
};
