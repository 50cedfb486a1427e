// What other features use of the content pages: the shared site header and footer, the watch
// platforms, document dates and the landing kit. The routes take the pages from ./routePages.ts, so a
// feature that shows the header does not pull the pages' prose into its bundle.
export { Header, headerState, type HeaderState } from "./site/Header";
export { LandingFooter } from "./site/LandingFooter";
export { watchPlatforms, type WatchPlatform } from "./site/watchPlatforms";
export { landingKit } from "./kit/landingKit";
export { formatDocumentDate } from "./parts/documentDate";
export { DocumentDate } from "./parts/DocumentDate";
