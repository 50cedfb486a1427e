// The public interface and the assistant server live beside the program's own API, on the same
// host: "/api/v1/" and "/api/mcp/". Their addresses follow the build's API base, so no page names a
// host of its own.
import { settings } from "@/foundation/settings";

const base = settings.apiBase.endsWith("/") ? settings.apiBase : `${settings.apiBase}/`;
const origin = new URL(base).origin;

export const publicApiBase = `${base}v1/`;
export const mcpServerUrl = `${base}mcp/`;
export const serviceOrigin = origin;
