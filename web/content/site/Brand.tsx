// The brand: the logo and the wordmark ("quenlo" and the site's domain suffix).
import { settings } from "@/foundation/settings";
import { cn } from "@/foundation/cn";

export function Wordmark({ className }: { className?: string }) {
  return (
    <span className={cn("font-display text-xl font-bold tracking-[-0.02em]", className)}>
      <span className="bg-gradient-to-r from-[#0b1b3f] to-[#2c3e66] bg-clip-text text-transparent dark:from-white dark:to-[#c9d6f2]">
        {settings.productName.toLowerCase()}
      </span>
      <span className="bg-gradient-to-r from-[#3a86ff] to-[#ffbe0b] bg-clip-text text-transparent">{settings.site.domainSuffix}</span>
    </span>
  );
}

export function Logo({ size = 36, alt }: { size?: number; alt: string }) {
  // A plain image: the logo is a static file and needs no optimisation.
  return <img src="/favicon.svg" alt={alt} width={size} height={size} className="shrink-0" />;
}

export function Brand() {
  return (
    <span className="flex items-center gap-2.5">
      <Logo alt="Logo" />
      <span className="flex flex-col leading-none">
        <Wordmark />
        <span className="mt-1 flex items-center gap-1.5 text-[10px] font-medium uppercase tracking-wider text-[var(--landing-muted)]">
          <span aria-hidden className="h-px w-3 bg-current" />
          Time Management Platform
        </span>
      </span>
    </span>
  );
}
