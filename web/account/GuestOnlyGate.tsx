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

  if (isInitializing) {
    return (
      <div className="flex min-h-screen flex-col items-center justify-center gap-3">
        <Spinner className="size-8 text-primary" />
        <p className="text-sm text-muted-foreground">Loading...</p>
      </div>
    );
  }
  if (isAuthenticated) return <>{fallback ?? null}</>;
  return <>{children}</>;
}
