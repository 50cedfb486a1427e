import { describe, expect, it, vi } from "vitest";
import { act, render, screen, fireEvent } from "@testing-library/react";
import { useState } from "react";
import { createBackStack } from "./backStack";
import { BackStackProvider, useBackStack, useBackHold, useBackStackOpenState } from "./BackStackProvider";
import { normaliseRoute, parentRoute, isTabRoot } from "./routes";

describe("back stack", () => {
  it("closes the newest overlay first, then the one beneath", () => {
    const stack = createBackStack();
    const closed: string[] = [];
    stack.push(() => closed.push("popover"));
    stack.push(() => closed.push("dialog"));
    expect(stack.closeTop()).toBe("closed");
    expect(closed).toEqual(["dialog"]);
    expect(stack.closeTop()).toBe("closed");
    expect(closed).toEqual(["dialog", "popover"]);
    expect(stack.closeTop()).toBe("empty");
  });

  it("a hold blocks closing until released; removers take out only their own entry", () => {
    const stack = createBackStack();
    const close = vi.fn();
    const removeA = stack.push(() => close("a"));
    stack.push(() => close("b"));
    const release = stack.hold();
    expect(stack.held()).toBe(true);
    expect(stack.closeTop()).toBe("held");
    expect(close).not.toHaveBeenCalled();
    release();
    removeA();
    expect(stack.size()).toBe(1);
    expect(stack.closeTop()).toBe("closed");
    expect(close).toHaveBeenCalledWith("b");
  });

  it("overlays register while open and close through the stack", () => {
    let stackRef: ReturnType<typeof useBackStack> = null;
    function Overlay() {
      const [open, setOpen] = useBackStackOpenState(undefined, false, undefined);
      stackRef = useBackStack();
      return (
        <div>
          <button onClick={() => setOpen(true)}>open</button>
          {open && <span>panel</span>}
        </div>
      );
    }
    function Blocker() {
      const [on, setOn] = useState(false);
      useBackHold(on);
      return <button onClick={() => setOn((v) => !v)}>block</button>;
    }
    render(
      <BackStackProvider>
        <Overlay />
        <Blocker />
      </BackStackProvider>,
    );
    fireEvent.click(screen.getByText("open"));
    expect(stackRef!.size()).toBe(1);
    fireEvent.click(screen.getByText("block"));
    expect(stackRef!.closeTop()).toBe("held");
    fireEvent.click(screen.getByText("block"));
    act(() => {
      expect(stackRef!.closeTop()).toBe("closed");
    });
    expect(screen.queryByText("panel")).toBeNull();
    expect(stackRef!.size()).toBe(0);
  });

  it("a controlled overlay reports the close to its owner", () => {
    const onChange = vi.fn();
    let stackRef: ReturnType<typeof useBackStack> = null;
    function Controlled() {
      useBackStackOpenState(true, undefined, onChange);
      stackRef = useBackStack();
      return null;
    }
    render(
      <BackStackProvider>
        <Controlled />
      </BackStackProvider>,
    );
    act(() => {
      stackRef!.closeTop();
    });
    expect(onChange).toHaveBeenCalledWith(false);
  });
});

describe("route parents", () => {
  it.each([
    ["/", null],
    ["/track", null],
    ["/track?view=list", null],
    ["/signin", null],
    ["/signup/", null],
    ["/history", "/track"],
    ["/profile/", "/track"],
    ["/settings/pomodoro/", "/settings"],
    ["/settings/help", "/settings"],
    ["/profile/data", "/profile"],
    ["/terms", "/settings/help"],
    ["/privacy#top", "/settings/help"],
    ["/support?c=4", "/settings/help"],
    ["/delete-account", "/profile"],
    ["/statistics/details", "/statistics"],
    ["/weekly", "/statistics"],
    ["/forgot-password", "/signin"],
    ["/reset-password/abc/def", "/signin"],
    ["/verify-email/token", "/signin"],
    ["/verify-emails", "/track"],
    ["/somewhere/unknown", "/track"],
  ])("parentRoute(%s) = %s", (path, parent) => {
    expect(parentRoute(path)).toBe(parent);
  });

  it("normalises paths and recognises tab roots", () => {
    expect(normaliseRoute("/settings///?x=1#y")).toBe("/settings");
    expect(normaliseRoute("/")).toBe("/");
    expect(normaliseRoute("?x")).toBe("/");
    expect(isTabRoot("/track/")).toBe(true);
    expect(isTabRoot("/statistics?mode=week")).toBe(true);
    expect(isTabRoot("/settings/tags")).toBe(false);
  });
});
