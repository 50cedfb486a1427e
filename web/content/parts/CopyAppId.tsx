"use client";
// A store's app number with a button that copies it; where the clipboard refuses, the number is
// selected so it can be copied by hand.
import { useEffect, useRef, useState } from "react";
import { Check, Copy } from "lucide-react";

export const COPIED_MS = 2000;

export function CopyAppId({ number }: { number: string }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const text = useRef<HTMLSpanElement>(null);

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const selectNumber = () => {
    const node = text.current;
    const selection = window.getSelection();
    if (!node || !selection) return;
    const range = document.createRange();
    range.selectNodeContents(node);
    selection.removeAllRanges();
    selection.addRange(range);
  };

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(number);
    } catch {
      selectNumber();
      return;
    }
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  return (
    <span className="inline-flex items-center gap-1 align-middle">
      <span ref={text} className="select-all font-mono text-lg font-semibold text-[#fb8500]">
        {number}
      </span>
      <button
        type="button"
        onClick={() => void copy()}
        title={copied ? "Copied" : "Copy the number"}
        aria-label={`${copied ? "Copied" : "Copy"} ${number}`}
        className="inline-flex size-11 items-center justify-center rounded-lg text-[var(--landing-muted)] hover:bg-black/5 dark:hover:bg-white/10"
      >
        {copied ? <Check className="size-5 text-emerald-600" /> : <Copy className="size-5" />}
      </button>
      <span className="sr-only" aria-live="polite">
        {copied ? "Copied" : ""}
      </span>
    </span>
  );
}
