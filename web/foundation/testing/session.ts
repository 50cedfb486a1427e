// A signed-in session on the device for tests of views under the real sign-in provider: the tokens
// and user record in local storage, and the profile the provider then asks for.
import { vi } from "vitest";
import { apiClient } from "../api/client";
import type { UserProfile } from "../api/records";
import { makeToken } from "./loopbackServer";

export function storeSignedInSession(user: UserProfile): void {
  localStorage.setItem("access_token", makeToken("access"));
  localStorage.setItem("refresh_token", "refresh-1");
  localStorage.setItem("user_data", JSON.stringify(user));
  vi.spyOn(apiClient, "getProfile").mockResolvedValue(user);
}
