// The frame of every content page: the site header, the page on the landing surface, the footer.
import type { ReactNode } from "react";
import { Header } from "../site/Header";
import { LandingFooter } from "../site/LandingFooter";
import { LandingSurface } from "../kit/landingKit";

export function ContentFrame({ children, footer = true }: { children: ReactNode; footer?: boolean }) {
  return (
    <LandingSurface className="flex flex-col">
      <Header />
      <main className="flex-1">{children}</main>
      {footer && <LandingFooter />}
    </LandingSurface>
  );
}
