import { ContentFrame } from "../pages/ContentFrame";
import { BrandHeading, PageContainer } from "../kit/landingKit";
import { Blocks } from "../kit/prose";
import { referenceIntro, referenceSections } from "./reference";
import { headingSlug } from "./slug";

export function ApiReferencePage() {
  return (
    <ContentFrame>
      <PageContainer className="max-w-4xl py-12 sm:py-16">
        <BrandHeading className="text-4xl sm:text-5xl">Quenlo API reference</BrandHeading>
        <nav aria-label="On this page" className="mt-8 rounded-2xl border border-black/10 p-5 dark:border-white/10">
          <h2 className="text-sm font-semibold uppercase tracking-wider text-[var(--landing-muted)]">On this page</h2>
          <ol className="mt-3 space-y-1.5">
            {referenceSections.map((section) => (
              <li key={section.title}>
                <a href={`#${headingSlug(section.title)}`} className="text-[#265df2] hover:underline dark:text-[#99c1ff]">
                  {section.title}
                </a>
              </li>
            ))}
          </ol>
        </nav>
        <Blocks blocks={referenceIntro} className="mt-8 text-lg" />
        {referenceSections.map((section) => (
          <section key={section.title} className="mt-12 scroll-mt-20">
            <BrandHeading as="h2" id={headingSlug(section.title)} className="scroll-mt-20 text-2xl sm:text-3xl">
              {section.title}
            </BrandHeading>
            <Blocks blocks={section.blocks} className="mt-4" />
          </section>
        ))}
      </PageContainer>
    </ContentFrame>
  );
}
