"use client";
// The invisible anti-bot check of the sign-up page (and of support messages from signed-out users),
// through the check service's standard page widget. Without a site key in the build settings the
// widget renders nothing; the page then proceeds without a token and the service decides.
import { useEffect, useRef } from "react";
import { settings } from "@/foundation/settings";

interface TurnstileApi {
  render(element: HTMLElement, options: Record<string, unknown>): string;
  remove(widgetId: string): void;
}
declare global {
  interface Window {
    turnstile?: TurnstileApi;
  }
}

export const turnstileConfigured = () => settings.turnstileSiteKey !== "";

let scriptLoad: Promise<TurnstileApi> | null = null;

function loadScript(): Promise<TurnstileApi> {
  if (window.turnstile) return Promise.resolve(window.turnstile);
  if (!scriptLoad) {
    scriptLoad = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = `https://${settings.turnstileHost}/turnstile/v0/api.js?render=explicit`;
      script.async = true;
      script.onload = () => (window.turnstile ? resolve(window.turnstile) : reject(new Error("no turnstile")));
      script.onerror = () => {
        scriptLoad = null;
        reject(new Error("the check's script did not load"));
      };
      document.head.appendChild(script);
    });
  }
  return scriptLoad;
}

export interface TurnstileWidgetProps {
  onVerify: (token: string | null) => void;
  onExpire?: () => void;
  onError?: () => void;
}

export function TurnstileWidget({ onVerify, onExpire, onError }: TurnstileWidgetProps) {
  const host = useRef<HTMLDivElement>(null);
  const callbacks = useRef({ onVerify, onExpire, onError });
  useEffect(() => {
    callbacks.current = { onVerify, onExpire, onError };
  });
  const configured = turnstileConfigured();

  useEffect(() => {
    if (!configured) {
      console.warn("Turnstile is off: the build setting turnstileSiteKey is empty, so sign-up sends no check token.");
      return;
    }
    let widgetId: string | null = null;
    let gone = false;
    loadScript()
      .then((api) => {
        if (gone || !host.current) return;
        // The widget stays invisible through the site key's widget mode.
        widgetId = api.render(host.current, {
          sitekey: settings.turnstileSiteKey,
          theme: "light",
          callback: (token: string) => callbacks.current.onVerify(token || null),
          "expired-callback": () => {
            callbacks.current.onVerify(null);
            callbacks.current.onExpire?.();
          },
          "error-callback": () => {
            callbacks.current.onVerify(null);
            callbacks.current.onError?.();
          },
        });
      })
      .catch(() => {
        callbacks.current.onVerify(null);
        callbacks.current.onError?.();
      });
    return () => {
      gone = true;
      if (widgetId !== null) window.turnstile?.remove(widgetId);
    };
  }, [configured]);

  if (!configured) return null;
  return <div ref={host} className="flex w-full justify-center" data-slot="turnstile" />;
}
