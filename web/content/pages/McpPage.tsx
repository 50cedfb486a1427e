import { ContentFrame } from "./ContentFrame";
import { Accent, BrandHeading, CtaBand, PageContainer } from "../kit/landingKit";
import { Cards, Hero, LinkRow, PrimaryLink, Questions, Section, Steps } from "../kit/sections";
import { mcpServerUrl } from "../api/addresses";
import { chatGptSteps, claudeSteps, mcpCards, mcpQuestions, mcpSteps, thingsToAsk } from "./mcp";
import { watchPlatforms } from "../site/watchPlatforms";

function AssistantSteps({ name, steps }: { name: string; steps: readonly string[] }) {
  return (
    <div className="rounded-2xl border border-black/10 p-5 dark:border-white/10">
      <BrandHeading as="h3" className="text-xl">
        {name}
      </BrandHeading>
      <ol className="mt-3 list-decimal space-y-1.5 pl-6">
        {steps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
    </div>
  );
}

export function McpPage() {
  return (
    <ContentFrame>
      <Hero
        heading={
          <>
            Ask <Accent>Claude or ChatGPT</Accent> where your time went
          </>
        }
        lede="Connect your assistant to your tracked time. Ask what happened to your week, start and stop activities, and fix what you forgot to track, all in conversation."
      >
        <PrimaryLink href="/signup">Start free</PrimaryLink>
      </Hero>
      <Section title="Talk to your time">
        <Cards cards={mcpCards} />
      </Section>
      <Section title="Things to ask">
        <ul className="grid gap-3 md:grid-cols-2">
          {thingsToAsk.map((request) => (
            <li key={request} className="rounded-xl border border-black/10 bg-white/60 px-4 py-3 italic dark:border-white/10 dark:bg-white/5">
              “{request}”
            </li>
          ))}
        </ul>
      </Section>
      <Section title="How it works">
        <Steps steps={mcpSteps} />
      </Section>
      <Section title="Connect it" lede="The address of our MCP server:">
        <p className="mb-6 break-all rounded-xl bg-[#0b1b3f] px-4 py-3 font-mono text-[#e8efff]">{mcpServerUrl}</p>
        <div className="grid gap-4 md:grid-cols-2">
          <AssistantSteps name="Claude" steps={claudeSteps} />
          <AssistantSteps name="ChatGPT" steps={chatGptSteps} />
        </div>
        <p className="mt-4 text-[var(--landing-muted)]">Any other assistant that takes remote MCP connectors connects with the same address.</p>
      </Section>
      <Section title="Questions">
        <Questions questions={mcpQuestions} />
      </Section>
      <LinkRow
        links={[
          { href: "/time-tracking-api", label: "The time tracking API" },
          { href: "/docs/api", label: "API reference" },
          { href: "/privacy", label: "Privacy" },
          { href: "/roadmap", label: "Roadmap" },
        ]}
      />
      <PageContainer>
        <CtaBand heading="Your time, in conversation" subtitle="Create an account, track a day, then ask about it." />
      </PageContainer>
      <LinkRow links={[...watchPlatforms.map((p) => ({ href: p.path, label: p.name })), { href: "/signup", label: "Open the web app" }]} />
    </ContentFrame>
  );
}
