// Section shapes the landing-look pages share: a hero, a row of cards, numbered steps, questions.
import type { ReactNode } from "react";
import Link from "next/link";
import { BrandHeading, GridBackdrop, PageContainer, Ring, SectionHeading } from "./landingKit";
import { Rich, type Text } from "./prose";

export interface Card {
  title: string;
  body: Text;
}

export interface Question {
  q: string;
  a: Text;
}

export function Hero({ heading, lede, children, aside }: { heading: ReactNode; lede: ReactNode; children?: ReactNode; aside?: ReactNode }) {
  return (
    <section className="relative overflow-hidden border-b border-black/5 dark:border-white/5">
      <GridBackdrop />
      <Ring size={260} colour="blue" className="-right-24 -top-24" />
      <Ring size={120} colour="yellow" className="bottom-6 left-[-40px]" />
      <PageContainer className="relative grid items-center gap-10 py-16 sm:py-20 lg:grid-cols-2">
        <div>
          <BrandHeading className="text-4xl leading-tight sm:text-5xl">{heading}</BrandHeading>
          <p className="mt-5 max-w-xl text-lg text-[var(--landing-muted)]">{lede}</p>
          {children && <div className="mt-8 flex flex-wrap items-center gap-4">{children}</div>}
        </div>
        {aside && <div className="min-w-0">{aside}</div>}
      </PageContainer>
    </section>
  );
}

export function PrimaryLink({ href, children }: { href: string; children: ReactNode }) {
  return (
    <Link href={href} className="inline-flex h-12 items-center rounded-xl bg-gradient-to-r from-[#3a86ff] to-[#265df2] px-6 font-semibold text-white hover:opacity-90">
      {children}
    </Link>
  );
}

export function Section({ title, lede, children }: { title: ReactNode; lede?: ReactNode; children: ReactNode }) {
  return (
    <section className="py-12 sm:py-16">
      <PageContainer>
        <SectionHeading title={title} lede={lede} />
        {children}
      </PageContainer>
    </section>
  );
}

export function Cards({ cards }: { cards: readonly Card[] }) {
  return (
    <div className="grid gap-4 md:grid-cols-3">
      {cards.map((card) => (
        <div key={card.title} className="rounded-2xl border border-black/10 bg-white/60 p-5 dark:border-white/10 dark:bg-white/5">
          <h3 className="font-display text-lg font-semibold">{card.title}</h3>
          <p className="mt-2 text-[var(--landing-muted)]">
            <Rich text={card.body} />
          </p>
        </div>
      ))}
    </div>
  );
}

export function Steps({ steps }: { steps: readonly Card[] }) {
  return (
    <ol className="grid gap-4 md:grid-cols-3">
      {steps.map((step, i) => (
        <li key={step.title} className="rounded-2xl border border-black/10 p-5 dark:border-white/10">
          <span className="flex size-9 items-center justify-center rounded-full bg-[#ffbe0b] font-bold text-[#0b1b3f]">{i + 1}</span>
          <h3 className="mt-3 font-display text-lg font-semibold">{step.title}</h3>
          <p className="mt-2 text-[var(--landing-muted)]">
            <Rich text={step.body} />
          </p>
        </li>
      ))}
    </ol>
  );
}

export function Questions({ questions }: { questions: readonly Question[] }) {
  return (
    <div className="divide-y divide-black/10 rounded-2xl border border-black/10 dark:divide-white/10 dark:border-white/10">
      {questions.map((item) => (
        <details key={item.q} className="group p-5">
          <summary className="cursor-pointer list-none font-semibold marker:hidden">
            <span className="mr-2 inline-block text-[#fb8500] transition-transform group-open:rotate-90">›</span>
            {item.q}
          </summary>
          <p className="mt-3 text-[var(--landing-muted)]">
            <Rich text={item.a} />
          </p>
        </details>
      ))}
    </div>
  );
}

export function LinkRow({ links }: { links: readonly { href: string; label: string }[] }) {
  return (
    <PageContainer className="flex flex-wrap gap-x-6 gap-y-2 py-6 text-sm">
      {links.map((link) => (
        <Rich key={link.href} text={{ link: link.href, text: link.label }} />
      ))}
    </PageContainer>
  );
}
