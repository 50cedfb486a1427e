// The pomodoro's sounds: the list the settings offer, preloading and playing. Files are decoded once
// through the audio context; where that fails or no context exists an audio element plays instead.
// Nothing here throws.

export interface SoundInfo {
  id: string;
  label: string;
  /** Site path of the file; none for the generated beep. */
  file: string | null;
}

export const sounds: readonly SoundInfo[] = [
  { id: "beep", label: "Beep (synthesised)", file: null },
  ...(
    [
      ["achievement", "Achievement"],
      ["cheerful", "Cheerful"],
      ["chime", "Chime"],
      ["gentle-alarm", "Gentle Alarm"],
      ["relax", "Relax"],
      ["soft-bells", "Soft Bells"],
      ["sorted", "Sorted"],
      ["successful", "Successful"],
      ["tiny-bell", "Tiny Bell"],
    ] as const
  ).map(([id, label]) => ({ id, label, file: `/sounds/${id}.mp3` })),
];

const FILE_LEVEL = 0.5;
const TONE_LEVEL = 0.3;

type AudioContextClass = typeof AudioContext;

function audioContextClass(): AudioContextClass | null {
  if (typeof window === "undefined") return null;
  const w = window as unknown as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  return w.AudioContext ?? w.webkitAudioContext ?? null;
}

export function createSoundPlayer() {
  let context: AudioContext | null = null;
  const buffers = new Map<string, AudioBuffer>();
  const decoding = new Map<string, Promise<AudioBuffer | null>>();
  const elements = new Map<string, HTMLAudioElement>();

  const fileOf = (id: string) => sounds.find((s) => s.id === id)?.file ?? null;

  function audioContext(): AudioContext | null {
    try {
      if (!context) {
        const Ctx = audioContextClass();
        if (!Ctx) return null;
        context = new Ctx();
      }
      if (context.state === "suspended") void context.resume().catch(() => undefined);
      return context;
    } catch {
      return null;
    }
  }

  function element(id: string, file: string): HTMLAudioElement | null {
    try {
      let audio = elements.get(id);
      if (!audio) {
        if (typeof Audio === "undefined") return null;
        audio = new Audio(file);
        audio.volume = FILE_LEVEL;
        audio.preload = "auto";
        elements.set(id, audio);
      }
      return audio;
    } catch {
      return null;
    }
  }

  function decode(id: string, file: string): Promise<AudioBuffer | null> {
    const cached = buffers.get(id);
    if (cached) return Promise.resolve(cached);
    const running = decoding.get(id);
    if (running) return running;
    const ctx = audioContext();
    if (!ctx) return Promise.resolve(null);
    const job = (async () => {
      try {
        const response = await fetch(file);
        if (!response.ok) return null;
        const bytes = await response.arrayBuffer();
        const buffer = await ctx.decodeAudioData(bytes);
        buffers.set(id, buffer);
        return buffer;
      } catch {
        return null;
      } finally {
        decoding.delete(id);
      }
    })();
    decoding.set(id, job);
    return job;
  }

  function tone(ctx: AudioContext, frequency: number, at: number): void {
    const oscillator = ctx.createOscillator();
    const gain = ctx.createGain();
    oscillator.type = "sine";
    oscillator.frequency.value = frequency;
    gain.gain.value = TONE_LEVEL;
    oscillator.connect(gain);
    gain.connect(ctx.destination);
    oscillator.start(at);
    oscillator.stop(at + 0.3);
  }

  function playBuffer(buffer: AudioBuffer): boolean {
    try {
      const ctx = audioContext();
      if (!ctx) return false;
      const source = ctx.createBufferSource();
      const gain = ctx.createGain();
      gain.gain.value = FILE_LEVEL;
      source.buffer = buffer;
      source.connect(gain);
      gain.connect(ctx.destination);
      source.start();
      return true;
    } catch {
      return false;
    }
  }

  function playElement(id: string, file: string): void {
    const audio = element(id, file);
    if (!audio) return;
    try {
      audio.volume = FILE_LEVEL;
      audio.currentTime = 0;
      const played = audio.play();
      if (played && typeof played.catch === "function") played.catch(() => undefined);
    } catch {
      // refused
    }
  }

  return {
    sounds,
    preloadSound(id: string): void {
      try {
        if (id === "beep") {
          audioContext();
          return;
        }
        const file = fileOf(id);
        if (!file) return;
        const audio = element(id, file);
        try {
          audio?.load();
        } catch {
          // loading is best effort
        }
        void decode(id, file);
      } catch {
        // never fails
      }
    },
    playSound(id: string): void {
      try {
        if (id === "beep") {
          const ctx = audioContext();
          if (!ctx) return;
          tone(ctx, 800, ctx.currentTime);
          tone(ctx, 1000, ctx.currentTime + 0.35);
          return;
        }
        const file = fileOf(id);
        if (!file) return;
        const cached = buffers.get(id);
        if (cached && playBuffer(cached)) return;
        void decode(id, file).then((buffer) => {
          if (!buffer || !playBuffer(buffer)) playElement(id, file);
        });
      } catch {
        // never fails
      }
    },
  };
}

export type SoundPlayer = ReturnType<typeof createSoundPlayer>;

export const soundPlayer: SoundPlayer = createSoundPlayer();
