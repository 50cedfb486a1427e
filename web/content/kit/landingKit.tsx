// The landing look shared by the content pages: brand colours, the page container, the brand
// heading, decorative rings, the grid backdrop, the hatched side panel, section headings and the
// call-to-action band.
import type { CSSProperties, ReactNode } from "react";
import Link from "next/link";
import { cn } from "@/foundation/cn";

export const brandColours = {
  blue: "#3a86ff",
  deepBlue: "#265df2",
  lightBlue: "#99c1ff",
  yellow: "#ffbe0b",
  orange: "#fb8500",
  lightYellow: "#ffd67a",
} as const;

export type BrandColour = keyof typeof brandColours;

/** The landing surface: background, text colour and brand font variables of the landing look. */
export function LandingSurface({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={cn("min-h-page bg-[var(--landing-bg)] text-[var(--landing-fg)]", className)}>{children}</div>;
}

export function PageContainer({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={cn("mx-auto w-full max-w-6xl px-4", className)}>{children}</div>;
}

export const brandHeading = "font-display text-[var(--landing-fg)] tracking-[-0.02em]";

export function BrandHeading({ as: As = "h1", children, className, id }: { as?: "h1" | "h2" | "h3"; children: ReactNode; className?: string; id?: string }) {
  return (
    <As id={id} className={cn(brandHeading, "font-bold", className)}>
      {children}
    </As>
  );
}

/** Words of a heading in the brand gradient. */
export function Accent({ children }: { children: ReactNode }) {
  return <span className="bg-gradient-to-r from-[#3a86ff] to-[#fb8500] bg-clip-text text-transparent">{children}</span>;
}

/** A decorative ring: a circle outlined with 11 % of its size, at the landing ring opacity. */
export function Ring({ size, colour = "blue", className, style }: { size: number; colour?: BrandColour; className?: string; style?: CSSProperties }) {
  return (
    <span
      aria-hidden
      data-slot="ring"
      className={cn("pointer-events-none absolute rounded-full opacity-[var(--landing-ring-opacity)]", className)}
      style={{ width: size, height: size, borderWidth: size * 0.11, borderStyle: "solid", borderColor: brandColours[colour], ...style }}
    />
  );
}

/** A 40 px grid in a deep-blue-to-orange gradient, behind a hero. */
export function GridBackdrop({ className }: { className?: string }) {
  const lines = "linear-gradient(to right, currentColor 1px, transparent 1px), linear-gradient(to bottom, currentColor 1px, transparent 1px)";
  return (
    <div aria-hidden className={cn("pointer-events-none absolute inset-0 overflow-hidden", className)}>
      <div
        className="absolute inset-0 opacity-[0.12]"
        style={{
          backgroundImage: `linear-gradient(135deg, ${brandColours.deepBlue}, ${brandColours.orange})`,
          maskImage: lines,
          WebkitMaskImage: lines,
          maskSize: "40px 40px",
          WebkitMaskSize: "40px 40px",
        }}
      />
    </div>
  );
}

/** A side panel with diagonal hatching, for notes beside the text. */
export function HatchedPanel({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <aside
      className={cn("rounded-2xl border border-black/10 p-5 dark:border-white/10", className)}
      style={{ backgroundImage: "repeating-linear-gradient(135deg, rgba(58,134,255,0.07) 0 8px, transparent 8px 16px)" }}
    >
      {children}
    </aside>
  );
}

export function SectionHeading({ title, lede, id, className }: { title: ReactNode; lede?: ReactNode; id?: string; className?: string }) {
  return (
    <div className={cn("mb-8 max-w-3xl", className)}>
      <BrandHeading as="h2" id={id} className="text-3xl sm:text-4xl">
        {title}
      </BrandHeading>
      {lede && <p className="mt-3 text-lg text-[var(--landing-muted)]">{lede}</p>}
    </div>
  );
}

export function CtaBand({
  heading,
  subtitle,
  label = "Create Free Account",
  footnote,
}: {
  heading: ReactNode;
  subtitle?: ReactNode;
  label?: string;
  footnote?: ReactNode;
}) {
  return (
    <section className="relative my-16 overflow-hidden rounded-3xl bg-[#ffbe0b] px-6 py-14 text-center text-[#0b1b3f]">
      <Ring size={220} colour="orange" className="-left-16 -top-20 opacity-60" />
      <Ring size={140} colour="orange" className="-bottom-12 right-10 opacity-60" />
      <Ring size={70} colour="orange" className="right-1/3 top-6 opacity-60" />
      <div className="relative">
        <h2 className="font-display text-3xl font-bold tracking-[-0.02em] sm:text-4xl">{heading}</h2>
        {subtitle && <p className="mx-auto mt-3 max-w-xl text-lg">{subtitle}</p>}
        <Link
          href="/signup"
          className="mt-8 inline-flex h-12 items-center justify-center rounded-xl bg-[#0b1b3f] px-8 font-semibold text-white hover:bg-[#13295c]"
        >
          {label}
        </Link>
        {footnote && <p className="mt-4 text-sm">{footnote}</p>}
      </div>
    </section>
  );
}

export const landingKit = {
  colours: brandColours,
  LandingSurface,
  PageContainer,
  BrandHeading,
  Accent,
  Ring,
  GridBackdrop,
  HatchedPanel,
  SectionHeading,
  CtaBand,
};
