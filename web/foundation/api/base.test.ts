import { afterEach, describe, expect, it, vi } from "vitest";
import { setApiBaseOverride, setDeveloperMode } from "../devMode";
import { installFakeShell, type FakeShell } from "../shell/fake";
import { clientHeaders, clientType, resolveApiBase } from "./base";

let shell: FakeShell | null = null;
afterEach(() => {
  shell?.uninstall();
  shell = null;
  localStorage.clear();
});

describe("API base and client type", () => {
  it("names the web outside the shell and takes the caller's base there", () => {
    expect(clientType()).toBe("web");
    expect(resolveApiBase("http://elsewhere/api/")).toBe("http://elsewhere/api/");
    expect(resolveApiBase()).toBe("http://127.0.0.1:8000/api/");
  });

  it("inside the shell names the platform from the user agent and uses the build's base", () => {
    shell = installFakeShell();
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15");
    expect(clientType()).toBe("linux");
    expect(clientHeaders()).toEqual({ "X-Client-Type": "linux", "X-Client-Version": "2.17.0", "X-Client-Surface": "app" });
    expect(resolveApiBase("http://elsewhere/api/")).toBe("http://127.0.0.1:8000/api/");
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (X11; CrOS)");
    expect(clientType()).toBe("desktop");
  });

  it("lets the developer override win everywhere once developer mode is on", () => {
    shell = installFakeShell();
    setApiBaseOverride("https://10.1.1.1:8000/api/");
    expect(resolveApiBase()).toBe("http://127.0.0.1:8000/api/");
    setDeveloperMode(true);
    expect(resolveApiBase()).toBe("https://10.1.1.1:8000/api/");
  });
});
