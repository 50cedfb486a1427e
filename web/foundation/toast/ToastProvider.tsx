"use client";
// Short messages that confirm an action or report a failure. Plain toasts go after their time (4 s
// unless the caller says otherwise); an action toast stays until its action or "Dismiss" is used, and
// there is at most one of those.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { cn } from "@/foundation/cn";

export type ToastVariant = "info" | "success" | "error";
export interface ToastAction {
  label: string;
  onClick: () => void;
}
export interface Toast {
  id: number;
  message: string;
  variant: ToastVariant;
  timeoutMs?: number;
  action?: ToastAction;
}

export const DEFAULT_TOAST_MS = 4000;

interface ToastApi {
  showToast: (message: string, variant?: ToastVariant, timeoutMs?: number) => void;
  showActionToast: (message: string, action: ToastAction, variant?: ToastVariant) => void;
}

const ToastContext = createContext<ToastApi | null>(null);

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (!api) throw new Error("useToast must be used within ToastProvider");
  return api;
}

export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Map<number, ReturnType<typeof setTimeout>>());

  const remove = useCallback((id: number) => {
    const timer = timers.current.get(id);
    if (timer) clearTimeout(timer);
    timers.current.delete(id);
    setToasts((list) => list.filter((t) => t.id !== id));
  }, []);

  const showToast = useCallback(
    (message: string, variant: ToastVariant = "info", timeoutMs: number = DEFAULT_TOAST_MS) => {
      const id = Date.now() + Math.random();
      setToasts((list) => [...list, { id, message, variant, timeoutMs }]);
      timers.current.set(id, setTimeout(() => remove(id), timeoutMs));
    },
    [remove],
  );

  const showActionToast = useCallback((message: string, action: ToastAction, variant: ToastVariant = "info") => {
    const id = Date.now() + Math.random();
    setToasts((list) => [...list.filter((t) => !t.action), { id, message, variant, action }]);
  }, []);

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const api = useMemo(() => ({ showToast, showActionToast }), [showToast, showActionToast]);

  return (
    <ToastContext.Provider value={api}>
      {children}
      <ToastColumn toasts={toasts} onRemove={remove} />
    </ToastContext.Provider>
  );
}

const variantClass: Record<ToastVariant, string> = {
  error: "bg-red-600 text-white",
  success: "bg-emerald-600 text-white",
  info: "bg-foreground text-background",
};

function ToastColumn({ toasts, onRemove }: { toasts: Toast[]; onRemove: (id: number) => void }) {
  if (toasts.length === 0) return null;
  return (
    <div
      data-slot="toasts"
      className="pointer-events-none fixed right-4 z-[60] flex flex-col items-end gap-2"
      style={{ top: "calc(5rem + env(safe-area-inset-top, 0px) * 0.75)" }}
    >
      {toasts.map((toast) => (
        <div
          key={toast.id}
          role="alert"
          data-variant={toast.variant}
          className={cn(
            "pointer-events-auto flex min-w-[240px] max-w-sm items-start gap-3 rounded-lg px-4 py-3 text-sm shadow-lg",
            variantClass[toast.variant],
          )}
        >
          <span className="flex-1">{toast.message}</span>
          {toast.action && (
            <>
              <button
                type="button"
                className="font-semibold underline underline-offset-2"
                onClick={() => {
                  onRemove(toast.id);
                  toast.action!.onClick();
                }}
              >
                {toast.action.label}
              </button>
              <button type="button" aria-label="Dismiss" className="opacity-80 hover:opacity-100" onClick={() => onRemove(toast.id)}>
                ×
              </button>
            </>
          )}
        </div>
      ))}
    </div>
  );
}
