import { LegalPage } from "./LegalPage";
import { terms } from "./terms";
import { ANALYTICS_SECTION, privacy } from "./privacy";
import { AnalyticsOptOut } from "../parts/AnalyticsOptOut";

export function TermsPage() {
  return <LegalPage document={terms} />;
}

export function PrivacyPage() {
  return <LegalPage document={privacy} after={{ [ANALYTICS_SECTION]: <AnalyticsOptOut /> }} />;
}
