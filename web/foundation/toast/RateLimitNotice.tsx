"use client";
// Shows each new rate-limit notice of the API client as an error toast, for as long as the wait but
// at most 8 seconds.
import { useEffect, useRef } from "react";
import { rateLimitText, useRateLimitNotice } from "@/foundation/api/limits";
import { useToast } from "./ToastProvider";

export const RATE_LIMIT_TOAST_MAX_MS = 8000;

export function RateLimitNotice() {
  const notice = useRateLimitNotice();
  const { showToast } = useToast();
  const shownSeq = useRef(0);
  useEffect(() => {
    if (!notice || notice.seq <= shownSeq.current) return;
    shownSeq.current = notice.seq;
    showToast(
      rateLimitText(notice.retryAfterSeconds, notice.kind),
      "error",
      Math.min(notice.retryAfterSeconds * 1000, RATE_LIMIT_TOAST_MAX_MS),
    );
  }, [notice, showToast]);
  return null;
}
