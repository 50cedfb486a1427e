"use client";
// Replaces page content that failed to render with a screen that offers a reload. Stale script files
// get their own words: the program was updated while the window stayed open.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { Button } from "@/foundation/ui/button";
import { isStaleScriptError } from "./staleScript";

interface State {
  error: unknown;
  failed: boolean;
}

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("ErrorBoundary caught an error:", error, info.componentStack);
    // The analytics client (when built) receives source "error-boundary", the screen kind and the
    // first 2000 characters of the component stack here.
  }

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return <ErrorScreen stale={isStaleScriptError(this.state.error)} />;
  }
}

export function ErrorScreen({ stale }: { stale: boolean }) {
  return (
    <div
      role="alert"
      data-screen={stale ? "stale" : "error"}
      className="flex min-h-screen flex-col items-center justify-center gap-4 p-6 text-center"
    >
      <h1 className="text-2xl font-semibold">{stale ? "Quenlo has been updated" : "Something went wrong"}</h1>
      <p className="max-w-md text-muted-foreground">
        {stale
          ? "A newer version came out while this page was open. Reload to carry on."
          : "Reloading the page usually fixes it. Nothing you tracked is lost."}
      </p>
      <Button onClick={() => window.location.reload()}>Reload</Button>
    </div>
  );
}
