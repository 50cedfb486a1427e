"use client";
// The window-wide handler of errors nobody caught: an ended session is silent (the session's end
// already leads to the sign-in page), stale script files reload the window once, and anything else
// goes to the console (rejections) or is left to the web view (errors).
import { useEffect, type ReactNode } from "react";
import { isSessionExpiredError } from "@/foundation/api/client";
import { reloadForStaleScript } from "./staleScript";

let nodeOperationsPatched = false;

/**
 * Page translators and similar tools move text nodes that React owns; React then removes or inserts
 * relative to a node that is no longer a child and the page dies. Made tolerant once per page.
 */
export function tolerateMovedNodes(): void {
  if (nodeOperationsPatched || typeof Node === "undefined") return;
  nodeOperationsPatched = true;
  const removeChild = Node.prototype.removeChild;
  Node.prototype.removeChild = function <T extends Node>(this: Node, child: T): T {
    if (child.parentNode !== this) return child;
    return removeChild.call(this, child) as T;
  };
  const insertBefore = Node.prototype.insertBefore;
  Node.prototype.insertBefore = function <T extends Node>(this: Node, node: T, reference: Node | null): T {
    if (reference && reference.parentNode !== this) return this.appendChild(node);
    return insertBefore.call(this, node, reference) as T;
  };
}

export function onUnhandledRejection(event: PromiseRejectionEvent): void {
  const reason = event.reason;
  if (isSessionExpiredError(reason) || reloadForStaleScript(reason)) {
    event.preventDefault();
    return;
  }
  console.error("Unhandled promise rejection:", reason);
}

export function onUncaughtError(event: ErrorEvent): void {
  const error = event.error;
  if (isSessionExpiredError(error) || reloadForStaleScript(error)) event.preventDefault();
}

// Before anything renders: the first client render may already meet a moved node.
if (typeof window !== "undefined") tolerateMovedNodes();

export function GlobalErrorHandler({ children }: { children: ReactNode }) {
  useEffect(() => {
    window.addEventListener("unhandledrejection", onUnhandledRejection);
    window.addEventListener("error", onUncaughtError);
    return () => {
      window.removeEventListener("unhandledrejection", onUnhandledRejection);
      window.removeEventListener("error", onUncaughtError);
    };
  }, []);
  return <>{children}</>;
}
