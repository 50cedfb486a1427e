export { AnalyticsProvider } from "./AnalyticsProvider";
export { analyticsReady, hasOptedOut, reportException, setOptedOut, type AnalyticsClient } from "./client";
export { ANALYTICS_OPT_OUT_KEY, NO_CAPTURE_CLASS, createExceptionFilter, scrubUrl } from "./filters";
