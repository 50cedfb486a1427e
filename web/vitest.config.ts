import { defineConfig } from "vitest/config";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { loadBuildSettings } from "./foundation/buildSettings";

const webDir = path.dirname(fileURLToPath(import.meta.url));
const settings = loadBuildSettings(webDir);

export default defineConfig({
  resolve: {
    alias: { "@": webDir },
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
