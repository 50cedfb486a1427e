import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useLongPress } from "./hooks";
import { haptics } from "./haptics";
import { dragHandleProps } from "@/foundation/dragHandle";
import { setTrackingBandFolded, flipTrackingBandFold, useTrackingBandFolded, BAND_FOLDED_EVENT } from "@/foundation/trackingBandFold";

describe("long press", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function Target({ onOpen, onTap }: { onOpen: () => void; onTap: () => void }) {
    return <div data-testid="t" {...useLongPress(onOpen, onTap)} />;
  }
  const press = (type: string, init: Record<string, unknown>) =>
    fireEvent(screen.getByTestId("t"), Object.assign(new Event(type, { bubbles: true }), { pointerId: 1, ...init }));

  it.each([
    ["a 400 ms hold opens with a medium haptic", [["pointerdown", 0, 0], ["wait", 400], ["pointerup", 0, 0]], 1, 0],
    ["a short tap is a tap", [["pointerdown", 0, 0], ["wait", 399], ["pointerup", 0, 0]], 0, 1],
    ["moving more than 10 px cancels", [["pointerdown", 0, 0], ["pointermove", 8, 8], ["wait", 500], ["pointerup", 8, 8]], 0, 0],
    ["moving less keeps the hold", [["pointerdown", 0, 0], ["pointermove", 6, 6], ["wait", 400]], 1, 0],
  ] as const)("%s", (_name, steps, opens, taps) => {
    const onOpen = vi.fn();
    const onTap = vi.fn();
    const medium = vi.spyOn(haptics, "medium");
    render(<Target onOpen={onOpen} onTap={onTap} />);
    for (const [kind, a, b] of steps) {
      if (kind === "wait") act(() => vi.advanceTimersByTime(a));
      else press(kind, { pointerType: "touch", clientX: a, clientY: b });
    }
    expect(onOpen).toHaveBeenCalledTimes(opens);
    expect(onTap).toHaveBeenCalledTimes(taps);
    expect(medium).toHaveBeenCalledTimes(opens);
  });

  it("a mouse press opens at once", () => {
    const onOpen = vi.fn();
    render(<Target onOpen={onOpen} onTap={vi.fn()} />);
    press("pointerdown", { pointerType: "mouse", clientX: 0, clientY: 0 });
    expect(onOpen).toHaveBeenCalledOnce();
  });
});

describe("drag handles and the band fold", () => {
  it("a drag handle calls the given handler, then gives up the pointer capture it holds", () => {
    const given = vi.fn();
    const props = dragHandleProps({ onPointerDown: given, title: "drag" });
    const release = vi.fn();
    const target = { hasPointerCapture: () => true, releasePointerCapture: release };
    props.onPointerDown!({ currentTarget: target, pointerId: 7 } as never);
    expect(given).toHaveBeenCalledOnce();
    expect(release).toHaveBeenCalledWith(7);
    expect(props.title).toBe("drag");
    // a throwing capture API is ignored
    expect(() =>
      props.onPointerDown!({ currentTarget: { hasPointerCapture: () => { throw new Error("x"); } }, pointerId: 1 } as never),
    ).not.toThrow();
  });

  it("the band fold is stored, put on the root element and announced", () => {
    const seen: unknown[] = [];
    const listener = (e: Event) => seen.push((e as CustomEvent).detail);
    window.addEventListener(BAND_FOLDED_EVENT, listener);
    setTrackingBandFolded(true);
    expect(localStorage.getItem("tracking-band-folded")).toBe("true");
    expect(document.documentElement.getAttribute("data-band-folded")).toBe("true");
    flipTrackingBandFold();
    expect(localStorage.getItem("tracking-band-folded")).toBe("false");
    expect(document.documentElement.hasAttribute("data-band-folded")).toBe(false);
    expect(seen).toEqual([true, false]);
    window.removeEventListener(BAND_FOLDED_EVENT, listener);
  });

  it("a fold stored before the page loaded is on the root element once the band's hook runs", () => {
    localStorage.setItem("tracking-band-folded", "true");
    document.documentElement.removeAttribute("data-band-folded");
    function Band() {
      return <p>{useTrackingBandFolded() ? "folded" : "open"}</p>;
    }
    render(<Band />);
    expect(screen.getByText("folded")).toBeTruthy();
    expect(document.documentElement.getAttribute("data-band-folded")).toBe("true");
    localStorage.clear();
    document.documentElement.removeAttribute("data-band-folded");
  });
});
