// The build's time stamp and id, taken from the source rather than the clock, so that two builds of
// one commit give identical files (and identical script hashes in the shell's table). Read at build
// time only (next.config.ts). SOURCE_DATE_EPOCH wins when set; else the last commit's time.
import { execFileSync } from "node:child_process";

function git(webDir: string, args: string[]): string | null {
  try {
    return execFileSync("git", args, { cwd: webDir, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim() || null;
  } catch {
    return null;
  }
}

export interface BuildStamp {
  /** ISO time of the source the build was made from. */
  builtAt: string;
  /** A stable id of that source (the commit, or the epoch seconds). */
  buildId: string;
}

export function loadBuildStamp(webDir: string, env: NodeJS.ProcessEnv = process.env): BuildStamp {
  const epoch = env.SOURCE_DATE_EPOCH?.trim();
  if (epoch && /^\d+$/.test(epoch)) {
    return { builtAt: new Date(Number(epoch) * 1000).toISOString(), buildId: `source-${epoch}` };
  }
  const seconds = git(webDir, ["log", "-1", "--format=%ct"]);
  const commit = git(webDir, ["rev-parse", "--short=12", "HEAD"]);
  if (!seconds || !commit) {
    throw new Error("No commit to date the build from: build inside the git checkout or set SOURCE_DATE_EPOCH");
  }
  return { builtAt: new Date(Number(seconds) * 1000).toISOString(), buildId: commit };
}
