// The full screen's gestures between its two panes.
import { describe, expect, it } from "vitest";
import { decideGesture, dragOffset, fullscreenKeysApply, releasePane, sidewaysDelta, wheelAccumulator, wheelPane } from "./gestures";

describe("swipes and drags", () => {
  it.each([
    [5, 9, null],
    [11, 3, "horizontal"],
    [4, -30, "vertical"],
    [-12, 12, "vertical"],
  ] as const)("a move of (%s, %s) is %s", (dx, dy, decided) => {
    expect(decideGesture(dx, dy)).toBe(decided);
  });

  it.each([
    ["tracking", -260, "history"],
    ["tracking", -240, "tracking"],
    ["tracking", 400, "tracking"],
    ["history", 260, "tracking"],
    ["history", 240, "history"],
    ["history", -500, "history"],
  ] as const)("on a 1000 px window, a drag of %s by %s px lands on %s", (pane, dx, landed) => {
    expect(releasePane(pane, dx, 1000)).toBe(landed);
  });

  it.each([
    ["tracking", -300, -300],
    ["tracking", 90, 30],
    ["history", 200, -800],
    ["history", -90, -1030],
  ] as const)("dragging %s by %s px puts the strip at %s px (a third past the ends)", (pane, dx, offset) => {
    expect(dragOffset(pane, dx, 1000)).toBe(offset);
  });
});

describe("sideways wheel", () => {
  it.each([
    [{ deltaX: 50, deltaY: 10, shiftKey: false }, 50],
    [{ deltaX: 5, deltaY: 40, shiftKey: false }, 0],
    [{ deltaX: 5, deltaY: 40, shiftKey: true }, 40],
  ])("%j counts %s", (event, delta) => {
    expect(sidewaysDelta(event)).toBe(delta);
  });

  /** A clock for the accumulator's timers. */
  function fakeTimers() {
    let now = 0;
    const pending = new Map<number, { at: number; fn: () => void }>();
    let id = 0;
    return {
      schedule: (fn: () => void, ms: number) => (pending.set(++id, { at: now + ms, fn }), id),
      cancel: (h: unknown) => void pending.delete(h as number),
      advance(ms: number) {
        now += ms;
        for (const [key, t] of [...pending]) if (t.at <= now) (pending.delete(key), t.fn());
      },
    };
  }

  it("two bursts of 50 within 150 ms switch the pane; with a 200 ms pause they do not", () => {
    const timers = fakeTimers();
    const landed: string[] = [];
    let pane: "tracking" | "history" = "tracking";
    const wheel = wheelAccumulator((sum) => landed.push((pane = wheelPane(pane, sum))), timers.schedule, timers.cancel);
    wheel.add(50);
    timers.advance(100);
    wheel.add(50);
    timers.advance(150);
    expect(landed).toEqual(["history"]);

    wheel.add(-50);
    timers.advance(200);
    wheel.add(-50);
    timers.advance(200);
    expect(landed).toEqual(["history", "history", "history"]);
  });
});

describe("keys", () => {
  it("apply outside fields and open menus only", () => {
    document.body.innerHTML = `<button id="b"></button><input id="t" type="text"><input id="c" type="checkbox"><div contenteditable="true"><span id="e"></span></div>`;
    const el = (id: string) => document.getElementById(id);
    expect(fullscreenKeysApply(el("b"))).toBe(true);
    expect(fullscreenKeysApply(el("c"))).toBe(true);
    expect(fullscreenKeysApply(el("t"))).toBe(false);
    expect(fullscreenKeysApply(el("e"))).toBe(false);
    document.body.insertAdjacentHTML("beforeend", `<div role="menu"></div>`);
    expect(fullscreenKeysApply(el("b"))).toBe(false);
  });
});
