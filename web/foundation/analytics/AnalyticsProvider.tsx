"use client";
// Mounted by the root layout; renders nothing. Starts the client late, records a page view on every
// route change and follows the signed-in user.
import { usePathname } from "next/navigation";
import { useEffect, useState } from "react";
import { useAuth } from "../session/auth";
import {
  afterLoadAndIdle,
  analyticsReady,
  analyticsWanted,
  capturePageView,
  startAnalytics,
  syncIdentity,
  type AnalyticsClient,
} from "./client";

export function AnalyticsProvider() {
  const pathname = usePathname();
  const { isAuthenticated, user } = useAuth();
  const [client, setClient] = useState<AnalyticsClient | null>(null);
  const wanted = analyticsWanted(pathname ?? "/");

  useEffect(() => {
    if (!wanted) return;
    let live = true;
    const cancel = afterLoadAndIdle(() => void startAnalytics());
    void analyticsReady.then((ready) => {
      if (live) setClient(ready);
    });
    return () => {
      live = false;
      cancel();
    };
  }, [wanted]);

  useEffect(() => {
    if (client) capturePageView(client, window.location.href);
  }, [client, pathname]);

  const email = isAuthenticated ? (user?.email ?? null) : null;
  useEffect(() => {
    if (client) void syncIdentity(client, email);
  }, [client, email]);

  return null;
}
