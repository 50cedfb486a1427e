import Link from "next/link";
import { ContentFrame } from "./ContentFrame";
import { PageContainer, brandHeading } from "../kit/landingKit";
import { LostTimer } from "../parts/LostTimer";
import { cn } from "@/foundation/cn";

function ClockZero() {
  return (
    <span aria-hidden className="relative mx-1 inline-flex size-[0.8em] items-center justify-center rounded-full border-[0.09em] border-[#ffbe0b] align-[-0.05em]">
      <span className="absolute bottom-1/2 left-1/2 h-[38%] w-[0.06em] origin-bottom -translate-x-1/2 rounded-full bg-[#fb8500] motion-safe:animate-[qn-lost-hand_60s_steps(60)_infinite]" />
    </span>
  );
}

export function NotFoundPage() {
  return (
    <ContentFrame footer={false}>
      <PageContainer className="py-16 text-center sm:py-24">
        <p className={cn(brandHeading, "text-[7rem] font-bold leading-none sm:text-[10rem]")} aria-label="404">
          4<ClockZero />4
        </p>
        <h1 className={cn(brandHeading, "mt-6 text-3xl font-bold sm:text-4xl")}>This page went untracked</h1>
        <p className="mx-auto mt-3 max-w-lg text-lg text-[var(--landing-muted)]">
          The address may be mistyped, or the page has moved on. While you find your way back, we are keeping an eye on the clock.
        </p>
        <div className="mt-10">
          <LostTimer />
        </div>
        <div className="mt-10 flex flex-wrap items-center justify-center gap-4">
          <Link href="/" className="inline-flex h-11 items-center rounded-xl bg-[#ffbe0b] px-6 font-semibold text-[#0b1b3f] hover:bg-[#ffd67a]">
            Back to the home page
          </Link>
          <Link href="/contacts" className="font-medium text-[#265df2] underline underline-offset-2 dark:text-[#99c1ff]">
            Report a broken link
          </Link>
        </div>
      </PageContainer>
    </ContentFrame>
  );
}
