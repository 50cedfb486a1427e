import { settings } from "@/foundation/settings";
import { webManifest } from "@/foundation/siteFiles";

export const dynamic = "force-static";

export function GET() {
  return Response.json(webManifest(settings));
}
