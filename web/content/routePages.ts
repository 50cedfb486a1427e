// The content pages, for their routes under app/.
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
