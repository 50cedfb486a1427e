"use client";
// Marks the root element "page-hidden" while the document is hidden (running animations pause), and
// keeps the "reduced-animations" class in step with the device setting of either window.
import { useEffect, type ReactNode } from "react";
import { reducedAnimations } from "./reducedAnimations";

export function PageVisibilityProvider({ children }: { children: ReactNode }) {
  useEffect(() => {
    const root = document.documentElement;
    const onVisibility = () => root.classList.toggle("page-hidden", document.hidden);
    onVisibility();
    document.addEventListener("visibilitychange", onVisibility);

    reducedAnimations.applyClass(reducedAnimations.read());
    const unsubscribe = reducedAnimations.subscribe((on) => reducedAnimations.applyClass(on));
    return () => {
      document.removeEventListener("visibilitychange", onVisibility);
      unsubscribe();
    };
  }, []);
  return <>{children}</>;
}
