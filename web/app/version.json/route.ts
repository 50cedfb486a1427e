import { settings } from "@/foundation/settings";
import { versionFile } from "@/foundation/siteFiles";

export const dynamic = "force-static";

export function GET() {
  return Response.json(versionFile(settings, process.env.QUENLO_BUILT_AT ?? ""));
}
