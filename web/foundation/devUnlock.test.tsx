import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { isDeveloperMode } from "./devMode";
import { DeveloperUnlock } from "./devUnlock";
import { ToastProvider } from "./toast/ToastProvider";

const push = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ push }) }));

beforeEach(() => {
  localStorage.clear();
  push.mockReset();
});

function renderVersion() {
  render(
    <ToastProvider>
      <DeveloperUnlock>Version 2.17.0</DeveloperUnlock>
    </ToastProvider>,
  );
  return screen.getByText("Version 2.17.0");
}

const clickTimes = (el: HTMLElement, n: number) => {
  for (let i = 0; i < n; i++) fireEvent.click(el);
};

describe("developer unlock", () => {
  it("opens the code prompt on the seventh quick click and turns the mode on with the right code", async () => {
    const version = renderVersion();
    clickTimes(version, 6);
    expect(screen.queryByText("Enter developer code")).toBeNull();
    clickTimes(version, 1);
    const field = screen.getByPlaceholderText("••••");
    expect(field.getAttribute("type")).toBe("password");
    expect(document.activeElement).toBe(field);
    await userEvent.type(field, "2468{Enter}");
    expect(isDeveloperMode()).toBe(true);
    expect(push).toHaveBeenCalledWith("/settings/developer");
    expect(screen.getByRole("alert").textContent).toContain("Developer mode enabled");
    expect(screen.queryByText("Enter developer code")).toBeNull();
  });

  it("closes and tells a wrong code", async () => {
    const version = renderVersion();
    clickTimes(version, 7);
    await userEvent.type(screen.getByPlaceholderText("••••"), "1111");
    await userEvent.click(screen.getByRole("button", { name: "Unlock" }));
    expect(isDeveloperMode()).toBe(false);
    expect(screen.getByRole("alert").textContent).toContain("Incorrect code");
    expect(screen.queryByText("Enter developer code")).toBeNull();
    clickTimes(version, 7);
    expect((screen.getByPlaceholderText("••••") as HTMLInputElement).value).toBe("");
  });
});
