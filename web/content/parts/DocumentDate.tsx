"use client";
import { useEffect, useState } from "react";
import { formatDocumentDate } from "./documentDate";

/** A document date: US English on the first paint, then the browser's language once mounted. */
export function DocumentDate({ date, className }: { date: string; className?: string }) {
  const [locale, setLocale] = useState("en-US");
  useEffect(() => {
    const language = navigator.language;
    if (language && language !== "en-US") setLocale(language);
  }, []);
  return (
    <time dateTime={date} className={className}>
      {formatDocumentDate(date, locale)}
    </time>
  );
}
