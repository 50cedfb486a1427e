import { ContentFrame } from "./ContentFrame";
import { Accent, CtaBand, PageContainer } from "../kit/landingKit";
import { CodeSample, FactTable, Rich } from "../kit/prose";
import { Cards, Hero, PrimaryLink, Questions, Section, Steps, type Card, type Question } from "../kit/sections";
import { publicApiBase } from "../api/addresses";
import { scopes, summaryTable } from "../api/reference";

const summaryRequest = `GET ${publicApiBase}time/summary/?from=2026-11-02&to=2026-11-08
Authorization: Bearer qn_…

{
  "period": { "from": "2026-11-02", "to": "2026-11-08", "timezone": "Europe/Berlin" },
  "total_minutes": 3915.5,
  "uncategorised_minutes": 120.0,
  "by_activity": [
    { "activity_id": 3, "activity_name": "Sleep", "minutes": 3210.0 },
    { "activity_id": 7, "activity_name": "Deep work", "minutes": 585.5 }
  ],
  "by_category": [{ "category_id": 1, "category_name": "Health", "minutes": 3210.0 }]
}`;

const startRequest = `POST ${publicApiBase}time/start/
Authorization: Bearer qn_…
Content-Type: application/json

{ "activity_id": 7 }

201 Created
{ "running": { "entry_id": 90412, "activity_id": 7, "activity_name": "Deep work",
               "started_at": "2026-11-09T08:30:00Z", "minutes_so_far": 0.0 },
  "already_running": false }`;

const uses: readonly Card[] = [
  { title: "Your own dashboards", body: "Pull your totals into a spreadsheet, a notebook or a wall display, and chart them the way you like." },
  { title: "Automations", body: "Start tracking when you open your editor, stop when you lock the screen, record a workout from your fitness app." },
  { title: "Reports you need", body: "Build the weekly summary your team or your coach asks for, straight from the entries." },
];

const steps: readonly Card[] = [
  { title: "Have an account", body: "The API works on your own account; any free account will do." },
  { title: "Make a token", body: "In the app's settings, under AI & API, create a personal access token with just the permissions it needs." },
  { title: "Send a request", body: ["Put the token in the ", { code: "Authorization" }, " header as a bearer credential, and call the endpoints below."] },
];

const questions: readonly Question[] = [
  { q: "Does the API cost anything?", a: "No. It is part of every account." },
  { q: "Can a token see other people's time?", a: "No. A token acts only on the account that made it, and only within its permissions." },
  { q: "What if a token leaks?", a: "Revoke it in the settings: it stops working at once and your other tokens keep working." },
  { q: "Is there an SDK?", a: "The interface is plain JSON over HTTPS, so any HTTP client works; the reference lists every field." },
  { q: "How stable is it?", a: ["Within v1 nothing you rely on changes meaning; see ", { link: "/docs/api#versioning", text: "Versioning" }, "."] },
];

export function ApiOverviewPage() {
  return (
    <ContentFrame>
      <Hero
        heading={
          <>
            A <Accent>time tracking API</Accent> for your own time
          </>
        }
        lede="Everything you track is yours to read and record from your own programs: totals, entries, goals, and the timer itself."
        aside={<CodeSample label="A week's summary" code={summaryRequest} />}
      >
        <PrimaryLink href="/docs/api">Read the reference</PrimaryLink>
      </Hero>
      <Section title="What it is for">
        <Cards cards={uses} />
      </Section>
      <Section title="How it works">
        <Steps steps={steps} />
      </Section>
      <Section title="What you can call" lede={<>Paths under {publicApiBase}</>}>
        <FactTable head={["Method", "Path", "Purpose"]} rows={summaryTable.map(([method, path, purpose]) => [method, { code: path }, purpose])} />
        <div className="mt-8">
          <CodeSample label="Start the timer" code={startRequest} />
        </div>
      </Section>
      <Section title="Four permissions, no more">
        <ul className="grid gap-3 md:grid-cols-2">
          {scopes.map((scope) => (
            <li key={scope.scope} className="rounded-xl border border-black/10 p-4 dark:border-white/10">
              <code className="font-mono text-sm text-[#fb8500]">{scope.scope}</code>
              <p className="mt-1 font-semibold">{scope.label}</p>
            </li>
          ))}
        </ul>
        <p className="mt-6">Limit: 120 requests a minute per account. A refused request says how long to wait.</p>
        <p className="mt-4 flex flex-wrap gap-6">
          <Rich text={{ link: "/docs/api", text: "The full API reference" }} />
          <Rich text={{ link: "/mcp", text: "Use it from Claude or ChatGPT" }} />
        </p>
      </Section>
      <Section title="Questions">
        <Questions questions={questions} />
      </Section>
      <PageContainer>
        <CtaBand heading="Take your time with you" subtitle="Track in the app, read it anywhere." />
      </PageContainer>
    </ContentFrame>
  );
}
