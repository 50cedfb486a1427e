import { defineConfig } from "vitest/config";
import path from "node:path";
import { loadBuildSettings } from "./foundation/buildSettings";

const settings = loadBuildSettings(__dirname);

export default defineConfig({
  resolve: {
    alias: { "@": path.resolve(__dirname) },
  },
  define: {
    "process.env.QUENLO_SETTINGS": JSON.stringify(JSON.stringify(settings)),
  },
  test: {
    environment: "jsdom",
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "out/**", ".next/**"],
    setupFiles: ["./vitest.setup.ts"],
    restoreMocks: true,
  },
});
