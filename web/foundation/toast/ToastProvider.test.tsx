import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { ToastProvider, useToast } from "./ToastProvider";

let api: ReturnType<typeof useToast>;
function Grab() {
  api = useToast();
  return null;
}
const shown = () => screen.queryAllByRole("alert").map((el) => el.textContent);

describe("toasts", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    render(
      <ToastProvider>
        <Grab />
      </ToastProvider>,
    );
  });
  afterEach(() => vi.useRealTimers());

  it("plain toasts leave 4 seconds after each was shown, in order", () => {
    act(() => api.showToast("first"));
    act(() => vi.advanceTimersByTime(1000));
    act(() => api.showToast("second", "success"));
    expect(shown()).toEqual(["first", "second"]);
    act(() => vi.advanceTimersByTime(2999));
    expect(shown()).toEqual(["first", "second"]);
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toEqual(["second"]);
    act(() => vi.advanceTimersByTime(1000));
    expect(shown()).toEqual([]);
  });

  it("a custom time and the variant are honoured", () => {
    act(() => api.showToast("saved", "error", 500));
    expect(screen.getByRole("alert").getAttribute("data-variant")).toBe("error");
    act(() => vi.advanceTimersByTime(500));
    expect(shown()).toEqual([]);
  });

  it("a second action toast replaces the first; plain toasts stay; action and dismiss remove it", () => {
    const undo = vi.fn();
    act(() => api.showToast("plain", "info", 60_000));
    act(() => api.showActionToast("deleted A", { label: "Undo", onClick: vi.fn() }));
    act(() => api.showActionToast("deleted B", { label: "Undo", onClick: undo }));
    expect(shown().map((t) => t?.replace(/Undo×$/, ""))).toEqual(["plain", "deleted B"]);
    act(() => vi.advanceTimersByTime(30_000));
    expect(screen.getByText("deleted B")).toBeTruthy();
    fireEvent.click(screen.getByText("Undo"));
    expect(undo).toHaveBeenCalledOnce();
    expect(screen.queryByText("deleted B")).toBeNull();

    act(() => api.showActionToast("deleted C", { label: "Undo", onClick: vi.fn() }));
    fireEvent.click(screen.getByLabelText("Dismiss"));
    expect(screen.queryByText("deleted C")).toBeNull();
  });

  it("outside the provider the hook refuses", () => {
    const spy = vi.spyOn(console, "error").mockImplementation(() => {});
    function Bare() {
      useToast();
      return null;
    }
    expect(() => render(<Bare />)).toThrow("useToast must be used within ToastProvider");
    spy.mockRestore();
  });
});

describe("rate-limit notice", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("shows each new notice as an error toast for the wait, at most 8 seconds", async () => {
    const { noteRateLimit } = await import("@/foundation/api/limits");
    const { RateLimitNotice } = await import("./RateLimitNotice");
    render(
      <ToastProvider>
        <RateLimitNotice />
      </ToastProvider>,
    );
    const start = Date.now();
    act(() => {
      noteRateLimit(3, "write", start);
    });
    const toast = screen.getByRole("alert");
    expect(toast.getAttribute("data-variant")).toBe("error");
    expect(toast.textContent).toBe(
      "Too many requests in a short time, so your last change was not saved. Try again in 3 seconds.",
    );
    act(() => vi.advanceTimersByTime(3000));
    expect(shown()).toEqual([]);

    act(() => {
      noteRateLimit(60, "read", start + 10_000);
    });
    expect(shown()).toHaveLength(1);
    act(() => vi.advanceTimersByTime(7999));
    expect(shown()).toHaveLength(1);
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toEqual([]);
  });
});
