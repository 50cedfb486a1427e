"use client";
// The root route: a signed-in user goes to "/track", a signed-out one to "/signin". The landing
// content of the public site is never shown in the program.
import { useEffect } from "react";
import { useRouter } from "next/navigation";
import { useAuth } from "@/foundation/session/auth";
import { TokenStore } from "@/foundation/session/tokenStore";

/** Where "/" leads. */
export function rootRedirect(signedIn: boolean): "/track" | "/signin" {
  return signedIn ? "/track" : "/signin";
}

// The start page is what the shell serves for any path without a page of its own; the main window
// opens it as "/index.html".
const isRootPath = (path: string) => path === "/" || path === "/index.html";

export function RootRedirect() {
  const router = useRouter();
  const { isInitializing, isAuthenticated } = useAuth();

  useEffect(() => {
    if (!isRootPath(window.location.pathname)) {
      window.location.replace("/");
      return;
    }
    router.replace(rootRedirect(Boolean(TokenStore.getAccessToken())));
  }, [router]);

  useEffect(() => {
    if (isInitializing || !isRootPath(window.location.pathname)) return;
    router.replace(rootRedirect(isAuthenticated));
  }, [isInitializing, isAuthenticated, router]);

  return null;
}
