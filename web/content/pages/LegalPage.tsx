// A legal document: heading, date of the last change, opening paragraphs and its sections.
import type { ReactNode } from "react";
import { ContentFrame } from "./ContentFrame";
import { BrandHeading, PageContainer } from "../kit/landingKit";
import { Blocks, type Block } from "../kit/prose";
import { DocumentDate } from "../parts/DocumentDate";

export interface LegalSection {
  title: string;
  blocks: readonly Block[];
}

export interface LegalDocument {
  heading: string;
  updated: string;
  intro: readonly Block[];
  sections: readonly LegalSection[];
}

export function LegalPage({ document, after }: { document: LegalDocument; after?: Record<string, ReactNode> }) {
  return (
    <ContentFrame>
      <PageContainer className="max-w-3xl py-12 sm:py-16">
        <BrandHeading className="text-4xl sm:text-5xl">{document.heading}</BrandHeading>
        <p className="mt-3 text-sm text-[var(--landing-muted)]">
          Last updated: <DocumentDate date={document.updated} />
        </p>
        <Blocks blocks={document.intro} className="mt-8" />
        {document.sections.map((section) => (
          <section key={section.title} className="mt-10">
            <BrandHeading as="h2" className="text-2xl">
              {section.title}
            </BrandHeading>
            <Blocks blocks={section.blocks} className="mt-3" />
            {after?.[section.title]}
          </section>
        ))}
      </PageContainer>
    </ContentFrame>
  );
}
