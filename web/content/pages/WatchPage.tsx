import { ContentFrame } from "./ContentFrame";
import { CtaBand, PageContainer } from "../kit/landingKit";
import { Rich } from "../kit/prose";
import { Cards, Hero, PrimaryLink, Questions, Section, Steps } from "../kit/sections";
import { CopyAppId } from "../parts/CopyAppId";
import { watchPages, type WatchId } from "./watches";

export function WatchPage({ id }: { id: WatchId }) {
  const page = watchPages[id];
  const other = watchPages[page.seeAlso];
  return (
    <ContentFrame>
      <Hero heading={`Time tracker for ${page.name}`} lede={page.lede}>
        <PrimaryLink href="/signup">Create Free Account</PrimaryLink>
        <p className="w-full text-[var(--landing-muted)]">
          <Rich text={page.install} />
        </p>
        {page.appNumber && (
          <p className="w-full">
            App number: <CopyAppId number={page.appNumber} />
          </p>
        )}
      </Hero>
      <Section title={page.whyHeading}>
        <Cards cards={page.why} />
      </Section>
      <Section title="How it works">
        <Steps steps={page.steps} />
      </Section>
      <Section title="Questions">
        <Questions questions={page.questions} />
        <p className="mt-6">
          <Rich text={["Also on the wrist: ", { link: `/${other.id}`, text: `${other.name}` }, "."]} />
        </p>
      </Section>
      <PageContainer>
        <CtaBand heading="Track from your wrist" subtitle="Make an account here, then sign in on the watch." />
      </PageContainer>
    </ContentFrame>
  );
}
