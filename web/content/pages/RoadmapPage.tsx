import { ContentFrame } from "./ContentFrame";
import { BrandHeading, CtaBand, PageContainer } from "../kit/landingKit";
import { SiteLink } from "../kit/prose";
import { roadmap } from "./roadmap";

export function RoadmapPage() {
  return (
    <ContentFrame>
      <PageContainer className="max-w-4xl py-12 sm:py-16">
        <BrandHeading className="text-4xl sm:text-5xl">Roadmap</BrandHeading>
        <p className="mt-4 max-w-2xl text-lg text-[var(--landing-muted)]">
          What we have just finished, what we are working on, and what comes next. Something missing that you would use every day?{" "}
          <SiteLink href="/contacts" className="font-medium text-[#265df2] underline underline-offset-2 dark:text-[#99c1ff]">
            Tell us
          </SiteLink>
          .
        </p>
        {roadmap.map((group) => (
          <section key={group.heading} className="mt-12">
            <BrandHeading as="h2" className="text-2xl">
              {group.heading}
            </BrandHeading>
            <ul className="mt-4 grid gap-3 sm:grid-cols-2">
              {group.items.map((item) => (
                <li key={item.title} className="rounded-2xl border border-black/10 bg-white/60 p-4 dark:border-white/10 dark:bg-white/5">
                  <h3 className="font-semibold">{item.title}</h3>
                  <p className="mt-1 text-sm text-[var(--landing-muted)]">{item.description}</p>
                </li>
              ))}
            </ul>
          </section>
        ))}
        <CtaBand heading="Start tracking today" subtitle="Everything that has shipped is in the app right now." />
      </PageContainer>
    </ContentFrame>
  );
}
