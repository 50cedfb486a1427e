import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { OverlayPanel, OVERLAY_OPEN_ATTRIBUTE } from "./overlayPanel";
import { ResponsivePopover } from "./responsivePopover";
import { PasswordInput } from "./input";
import { Button } from "./button";
import { BackStackProvider, useBackStack } from "@/foundation/backstack/BackStackProvider";

const rootMark = () => document.documentElement.getAttribute(OVERLAY_OPEN_ATTRIBUTE);

function width(px: number) {
  vi.stubGlobal("matchMedia", (query: string) => {
    const max = /max-width:\s*(\d+)px/.exec(query);
    const min = /min-width:\s*(\d+)px/.exec(query);
    return {
      matches: max ? px <= Number(max[1]) : min ? px >= Number(min[1]) : false,
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    };
  });
}

afterEach(() => vi.unstubAllGlobals());

describe("overlay panels", () => {
  function Two() {
    const [outer, setOuter] = useState(true);
    const [inner, setInner] = useState(true);
    return (
      <>
        <OverlayPanel open={outer} onClose={() => setOuter(false)} title="Outer">
          outer body
        </OverlayPanel>
        <OverlayPanel open={inner} onClose={() => setInner(false)} title="Inner" variant="fullscreen">
          inner body
        </OverlayPanel>
      </>
    );
  }

  it("nested panels keep the root mark until both close; Escape closes only its own panel", () => {
    let stack: ReturnType<typeof useBackStack> = null;
    function Grab() {
      stack = useBackStack();
      return null;
    }
    render(
      <BackStackProvider>
        <Grab />
        <Two />
      </BackStackProvider>,
    );
    expect(rootMark()).toBe("true");
    expect(stack!.size()).toBe(2);

    const innerPanel = screen.getByText("inner body").closest('[role="dialog"]')!;
    fireEvent.keyDown(innerPanel, { key: "Escape" });
    expect(screen.queryByText("inner body")).toBeNull();
    expect(screen.getByText("outer body")).toBeTruthy();
    expect(rootMark()).toBe("true");

    act(() => {
      expect(stack!.closeTop()).toBe("closed");
    });
    expect(screen.queryByText("outer body")).toBeNull();
    expect(rootMark()).toBeNull();
  });

  it("the backdrop and the Close button close it", () => {
    const onClose = vi.fn();
    render(
      <OverlayPanel open onClose={onClose} title="T">
        body
      </OverlayPanel>,
    );
    fireEvent.click(screen.getByLabelText("Close"));
    fireEvent.click(document.querySelector('[data-slot="overlay-panel-backdrop"]')!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe("responsive popover", () => {
  function Harness() {
    const [open, setOpen] = useState(false);
    return (
      <ResponsivePopover open={open} onOpenChange={setOpen} anchor={<button onClick={() => setOpen(true)}>anchor</button>} title="Pick">
        {(form) => (
          <span>
            form:{form}
            <button onClick={() => setOpen(false)}>done</button>
          </span>
        )}
      </ResponsivePopover>
    );
  }

  it("chooses a full-window panel below 769 px at the moment it opens", () => {
    width(700);
    render(<Harness />);
    fireEvent.click(screen.getByText("anchor"));
    expect(screen.getByText("form:panel")).toBeTruthy();
    expect(document.querySelector('[data-slot="overlay-panel"]')?.getAttribute("data-variant")).toBe("fullscreen");
    fireEvent.click(screen.getByText("done"));

    width(800);
    fireEvent.click(screen.getByText("anchor"));
    expect(screen.getByText("form:popover")).toBeTruthy();
    expect(document.querySelector('[data-slot="overlay-panel"]')).toBeNull();
  });
});

describe("form pieces", () => {
  it("the password field's button shows and hides what was typed", () => {
    render(<PasswordInput aria-label="Password" />);
    const input = screen.getByLabelText("Password") as HTMLInputElement;
    expect(input.type).toBe("password");
    fireEvent.click(screen.getByLabelText("Show password"));
    expect(input.type).toBe("text");
    fireEvent.click(screen.getByLabelText("Hide password"));
    expect(input.type).toBe("password");
  });

  it("buttons carry their slot, variant and size, and render as their child on request", () => {
    render(
      <>
        <Button variant="outline" size="sm">
          plain
        </Button>
        <Button asChild>
          <a href="/track">link</a>
        </Button>
      </>,
    );
    const plain = screen.getByText("plain");
    expect(plain.getAttribute("data-slot")).toBe("button");
    expect(plain.getAttribute("data-variant")).toBe("outline");
    expect(plain.getAttribute("data-size")).toBe("sm");
    expect(plain.getAttribute("type")).toBe("button");
    const link = screen.getByText("link");
    expect(link.tagName).toBe("A");
    expect(link.getAttribute("data-slot")).toBe("button");
  });
});
