import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { renderToString } from "react-dom/server";
import { formatDocumentDate } from "./documentDate";
import { DocumentDate } from "./DocumentDate";
import { lostClock, recoveryLine } from "./lostTimer";
import { LostTimer } from "./LostTimer";
import { CopyAppId } from "./CopyAppId";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("formatDocumentDate", () => {
  it.each([
    ["2026-08-27", "en-US", "August 27, 2026"],
    ["2026-08-27", "de-DE", "27. August 2026"],
    ["2026-11-19", "en-GB", "19 November 2026"],
    ["2026-01-01", "en-US", "January 1, 2026"],
    ["2026-08-27", "not a locale!", "August 27, 2026"],
    ["soon", "en-US", "soon"],
    ["", "en-US", ""],
  ])("%s in %s is %s", (text, locale, expected) => {
    expect(formatDocumentDate(text, locale)).toBe(expected);
  });

  it("does not shift the day west of UTC", () => {
    // A date-only text is midnight UTC; read in UTC it stays that day whatever the zone.
    const local = new Intl.DateTimeFormat("en-US", { timeZone: "America/Los_Angeles", day: "numeric" }).format(new Date("2026-08-27"));
    expect(local).toBe("26");
    expect(formatDocumentDate("2026-08-27")).toBe("August 27, 2026");
  });

  it("DocumentDate shows US English first, the browser's language once mounted", () => {
    vi.stubGlobal("navigator", { ...navigator, language: "de-DE" });
    expect(renderToString(<DocumentDate date="2026-08-27" />)).toBe('<time dateTime="2026-08-27">August 27, 2026</time>');
    render(<DocumentDate date="2026-08-27" />);
    const time = screen.getByText("27. August 2026");
    expect(time.tagName).toBe("TIME");
    expect(time.getAttribute("datetime")).toBe("2026-08-27");
  });
});

describe("lost timer", () => {
  it.each([
    [0, "00:00:00"],
    [9, "00:00:09"],
    [61, "00:01:01"],
    [3600, "01:00:00"],
    [25 * 3600, "25:00:00"],
    [100 * 3600 + 59, "100:00:59"],
  ])("%i s reads %s", (seconds, text) => {
    expect(lostClock(seconds)).toBe(text);
  });

  it.each([
    [9, "Quick recovery. Well done."],
    [10, "Not your most productive session, but it counts."],
  ])("stopped after %i s: %s", (seconds, line) => {
    vi.useFakeTimers();
    render(<LostTimer />);
    expect(screen.getByText("Started the moment you arrived. Stop it whenever you are ready to move on.")).toBeTruthy();
    act(() => vi.advanceTimersByTime(seconds * 1000));
    expect(screen.getByRole("timer").textContent).toBe(lostClock(seconds));
    fireEvent.click(screen.getByRole("button", { name: "Stop the timer" }));
    expect(screen.queryByRole("button", { name: "Stop the timer" })).toBeNull();
    expect(screen.getByText(lostClock(seconds), { selector: "strong" }).parentElement!.textContent).toBe(`Logged ${lostClock(seconds)} to Getting lost.`);
    expect(screen.getByText(line)).toBeTruthy();
    act(() => vi.advanceTimersByTime(5000));
    expect(screen.getByRole("timer").textContent).toBe(lostClock(seconds));
    expect(recoveryLine(seconds)).toBe(line);
  });
});

describe("CopyAppId", () => {
  it("copies, shows Copied for 2 s after the last press, and clears its timer on unmount", async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(async () => {});
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    const view = render(<CopyAppId number="1234567" />);
    const press = async () => {
      await act(async () => fireEvent.click(screen.getByRole("button")));
    };
    await press();
    expect(writeText).toHaveBeenCalledWith("1234567");
    expect(screen.getByRole("button", { name: "Copied 1234567" }).getAttribute("title")).toBe("Copied");
    act(() => vi.advanceTimersByTime(1500));
    await press();
    act(() => vi.advanceTimersByTime(1500));
    expect(screen.getByRole("button", { name: "Copied 1234567" })).toBeTruthy();
    act(() => vi.advanceTimersByTime(500));
    expect(screen.getByRole("button", { name: "Copy 1234567" }).getAttribute("title")).toBe("Copy the number");
    await press();
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("selects the number when the clipboard refuses", async () => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText: async () => Promise.reject(new Error("denied")) } });
    render(<CopyAppId number="7654321" />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy 7654321" })));
    expect(window.getSelection()!.toString()).toBe("7654321");
    expect(screen.getByRole("button", { name: "Copy 7654321" })).toBeTruthy();
  });
});
