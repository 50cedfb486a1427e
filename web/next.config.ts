import type { NextConfig } from "next";
import { loadBuildSettings } from "./foundation/buildSettings";
import { loadBuildStamp } from "./foundation/buildStamp";

// Telemetry stays off: every npm script sets NEXT_TELEMETRY_DISABLED=1, and we set it here too so that a
// bare `npx next build` does not report either.
process.env.NEXT_TELEMETRY_DISABLED = "1";

const settings = loadBuildSettings(process.cwd());
// Dated and named after the source, not the clock: two builds of one commit are byte for byte alike.
const stamp = loadBuildStamp(process.cwd());

// Pages named "page.fixture.tsx" only host shared components for the browser suites until the views
// that use them exist; a release build leaves them out.
const fixturePages = settings.profile !== "release";

const nextConfig: NextConfig = {
  output: "export",
  pageExtensions: ["tsx", "ts", "jsx", "js", ...(fixturePages ? ["fixture.tsx"] : [])],
  trailingSlash: false,
  images: { unoptimized: true },
  reactStrictMode: true,
  poweredByHeader: false,
  generateBuildId: () => stamp.buildId,
  env: {
    QUENLO_SETTINGS: JSON.stringify(settings),
    QUENLO_BUILT_AT: stamp.builtAt,
  },
};

export default nextConfig;
