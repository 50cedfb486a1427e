"use client";
// Links to the public web site and the stores: they open in the default browser, never in the program.
import type { ReactNode } from "react";
import { openExternalUrl } from "@/foundation/externalUrl";
import { useToast } from "@/foundation/toast/ToastProvider";

export const browserRefusedText = (address: string) => `The link could not be opened in your browser: ${address}`;

export function useOpenInBrowser() {
  const { showToast } = useToast();
  return (address: string) => {
    void openExternalUrl(address).then((opened) => {
      if (!opened) showToast(browserRefusedText(address), "error");
    });
  };
}

export function ExternalLink({ href, children, className }: { href: string; children: ReactNode; className?: string }) {
  const open = useOpenInBrowser();
  return (
    <a
      href={href}
      rel="noopener noreferrer"
      className={className ?? "font-medium text-primary underline-offset-2 hover:underline"}
      onClick={(event) => {
        event.preventDefault();
        open(href);
      }}
    >
      {children}
    </a>
  );
}
