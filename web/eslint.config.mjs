// The web UI's import direction: routes → frame → features → tracking engine → foundation.
// A lower layer never imports a higher one, and a feature reaches another feature only through
// that feature's public surface (its index). `npm run lint` runs it; the test command runs it too.
import path from "node:path";
import { fileURLToPath } from "node:url";
import tsParser from "@typescript-eslint/parser";
import reactHooks from "eslint-plugin-react-hooks";

const webDir = path.dirname(fileURLToPath(import.meta.url));

const FEATURES = [
  "tracking-views",
  "history",
  "reports",
  "catalog",
  "floating-panel",
  "account",
  "support",
  "content",
];

/** Rank of a top-level directory of web/; directories outside the table are not checked. */
function layerOf(dir) {
  if (dir === "foundation") return 0;
  if (dir === "tracking") return 1;
  if (FEATURES.includes(dir)) return 2;
  if (dir === "frame") return 3;
  if (dir === "app") return 4;
  return undefined;
}

/** Path segments under web/ of an import, or undefined for a package. */
function targetSegments(spec, fromFile) {
  let absolute;
  if (spec.startsWith("@/")) absolute = path.join(webDir, spec.slice(2));
  else if (spec.startsWith(".")) absolute = path.resolve(path.dirname(fromFile), spec);
  else return undefined;
  const relative = path.relative(webDir, absolute);
  if (relative.startsWith("..") || path.isAbsolute(relative)) return undefined;
  return relative.split(path.sep);
}

const direction = {
  meta: {
    type: "problem",
    messages: {
      upward: "'{{spec}}': {{from}} is below {{to}} and must not import it; move the shared piece down a layer.",
      internals:
        "'{{spec}}': {{from}} may use {{to}} only through its public surface ('@/{{to}}'); move the shared piece down a layer or export it there.",
    },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const own = path.relative(webDir, file).split(path.sep);
    const from = own[0];
    const fromRank = layerOf(from);
    if (fromRank === undefined) return {};

    function check(node, spec) {
      if (typeof spec !== "string") return;
      const target = targetSegments(spec, file);
      if (!target) return;
      const to = target[0];
      const toRank = layerOf(to);
      if (toRank === undefined || to === from) return;
      if (toRank > fromRank) {
        context.report({ node, messageId: "upward", data: { spec, from, to } });
        return;
      }
      const rest = target.slice(1).filter(Boolean);
      const isIndex = rest.length === 0 || (rest.length === 1 && /^index(\.tsx?)?$/.test(rest[0]));
      if (toRank === 2 && fromRank === 2 && !isIndex) {
        context.report({ node, messageId: "internals", data: { spec, from, to } });
      }
    }

    return {
      ImportDeclaration: (node) => check(node.source, node.source.value),
      ExportNamedDeclaration: (node) => node.source && check(node.source, node.source.value),
      ExportAllDeclaration: (node) => check(node.source, node.source.value),
      ImportExpression: (node) => node.source.type === "Literal" && check(node.source, node.source.value),
    };
  },
};

export default [
  { ignores: ["node_modules/**", "out/**", ".next/**", "next-env.d.ts"] },
  { linterOptions: { reportUnusedDisableDirectives: "off" } },
  {
    files: ["**/*.{ts,tsx,mts,mjs}"],
    languageOptions: {
      parser: tsParser,
      parserOptions: { ecmaFeatures: { jsx: true }, sourceType: "module" },
    },
    plugins: { layers: { rules: { direction } }, "react-hooks": reactHooks },
    rules: {
      "layers/direction": "error",
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
    },
  },
  {
    // Tests and test helpers may reach across to set up what they exercise.
    files: ["**/*.test.{ts,tsx}", "**/testing/**"],
    rules: { "layers/direction": "off" },
  },
];
