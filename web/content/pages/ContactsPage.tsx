import Link from "next/link";
import { settings } from "@/foundation/settings";
import { ContentFrame } from "./ContentFrame";
import { BrandHeading, PageContainer } from "../kit/landingKit";
import { SiteLink } from "../kit/prose";

export const contactTopics = [
  "General questions about the service",
  "Technical support and bug reports",
  "Feature requests and suggestions",
  "Privacy and data-related requests",
  "Account issues",
] as const;

export function ContactsPage() {
  const address = settings.supportEmail;
  return (
    <ContentFrame>
      <PageContainer className="max-w-3xl py-12 sm:py-16">
        <BrandHeading className="text-4xl sm:text-5xl">Contact Us</BrandHeading>
        <p className="mt-4 text-lg text-[var(--landing-muted)]">
          A question, a problem, or an idea for the app? Write to us: a person reads every message.
        </p>
        <div className="mt-8 grid gap-4 sm:grid-cols-2">
          <div className="rounded-2xl border border-black/10 p-5 dark:border-white/10">
            <h2 className="text-sm font-semibold uppercase tracking-wider text-[var(--landing-muted)]">Email</h2>
            <SiteLink href={`mailto:${address}`} className="mt-2 block text-lg font-semibold text-[#265df2] dark:text-[#99c1ff]">
              {address}
            </SiteLink>
          </div>
          <div className="rounded-2xl border border-black/10 p-5 dark:border-white/10">
            <h2 className="text-sm font-semibold uppercase tracking-wider text-[var(--landing-muted)]">Response time</h2>
            <p className="mt-2 text-lg font-semibold">5 business days</p>
          </div>
        </div>
        <section className="mt-10">
          <BrandHeading as="h2" className="text-2xl">
            What can we help with?
          </BrandHeading>
          <ul className="mt-4 list-disc space-y-1.5 pl-6">
            {contactTopics.map((topic) => (
              <li key={topic}>{topic}</li>
            ))}
          </ul>
        </section>
        <Link href="/" className="mt-12 inline-block font-medium text-[#265df2] underline underline-offset-2 dark:text-[#99c1ff]">
          Back to Home
        </Link>
      </PageContainer>
    </ContentFrame>
  );
}
