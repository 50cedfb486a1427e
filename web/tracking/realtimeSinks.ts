// Where the realtime channel hands the support messages: the support conversations register here.
import type { RealtimeMessage } from "./realtimeChannel";

export interface SupportSink {
  reply(message: RealtimeMessage): void;
  read(message: RealtimeMessage): void;
  reconnected(): void;
}

export const supportSink: { current: SupportSink | null } = { current: null };

/** Registers the support events; returns the function that removes them again. */
export function setSupportSink(sink: SupportSink): () => void {
  supportSink.current = sink;
  return () => {
    if (supportSink.current === sink) supportSink.current = null;
  };
}
