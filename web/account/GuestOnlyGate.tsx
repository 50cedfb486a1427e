"use client";
// Keeps signed-in users off the guest pages (sign-in, sign-up, forgot and reset password): they move on
// to the valid `next` path, or to `redirectTo`.
import { useEffect, type ReactNode } from "react";
import { useRouter } from "next/navigation";
import { returnTarget, useAuth } from "@/foundation/session/auth";
import { Spinner } from "@/foundation/ui/bits";
import { currentNext } from "./validation";

export function GuestOnlyGate({
  children,
  fallback,
  redirectTo = "/track",
}: {
  children: ReactNode;
  fallback?: ReactNode;
  redirectTo?: string;
}) {
  const { isInitializing, isAuthenticated } = useAuth();
  const router = useRouter();
  const hasFallback = fallback !== undefined;

  useEffect(() => {
    if (isInitializing || !isAuthenticated || hasFallback) return;
    const next = currentNext();
    router.push(next ? returnTarget(next) : redirectTo);
  }, [isInitializing, isAuthenticated, hasFallback, redirectTo, router]);

  // While the session initialises, both the wait and the page are drawn (the page's HTML is the
  // same for every visitor); the head script's mark of a stored session picks which one shows, so a
  // signed-out visitor has the form from the first paint, before the page's code runs. The page
  // keeps its place in the tree when the session has settled.
  return (
    <>
      {isInitializing ? (
        <div data-slot="guest-wait" className="flex min-h-screen flex-col items-center justify-center gap-3">
          <Spinner className="size-8 text-primary" />
          <p className="text-sm text-muted-foreground">Loading...</p>
        </div>
      ) : null}
      <div data-slot="guest-page" data-initializing={isInitializing ? "" : undefined} className="contents">
        {isAuthenticated && !isInitializing ? (fallback ?? null) : children}
      </div>
    </>
  );
}
