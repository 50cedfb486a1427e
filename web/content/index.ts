// The content pages and the shared site parts.
export { Header, headerState, type HeaderState } from "./site/Header";
export { LandingFooter } from "./site/LandingFooter";
export { watchPlatforms, type WatchPlatform } from "./site/watchPlatforms";
export { landingKit } from "./kit/landingKit";
export { formatDocumentDate } from "./parts/documentDate";
export { DocumentDate } from "./parts/DocumentDate";
export { AnalyticsOptOut } from "./parts/AnalyticsOptOut";
export { CopyAppId } from "./parts/CopyAppId";
export { LostTimer } from "./parts/LostTimer";
export { NotFoundPage } from "./pages/NotFoundPage";
export { TermsPage, PrivacyPage } from "./pages/legalPages";
export { RoadmapPage } from "./pages/RoadmapPage";
export { ContactsPage } from "./pages/ContactsPage";
export { McpPage } from "./pages/McpPage";
export { ApiOverviewPage } from "./pages/ApiOverviewPage";
export { WatchPage } from "./pages/WatchPage";
export { ApiReferencePage } from "./api/ApiReferencePage";
export { contentRoutes, notFoundTitle, titleOf } from "./routes";
