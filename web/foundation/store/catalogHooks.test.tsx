import { act, renderHook, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, apiClient } from "../api/client";
import { ToastProvider } from "../toast/ToastProvider";
import { dataStore, useActivities, useAreas } from "./dataStore";

const wrapper = ({ children }: { children: ReactNode }) => <ToastProvider>{children}</ToastProvider>;
const toasts = () => screen.queryAllByRole("alert").map((t) => t.textContent ?? "");

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("access_token", "t");
  dataStore.clearCache();
});

describe("catalog hooks", () => {
  it("loads on mount and tells a failure with the fallback text", async () => {
    vi.spyOn(apiClient, "listActivities").mockRejectedValue(new Error(""));
    renderHook(() => useActivities(), { wrapper });
    await waitFor(() => expect(toasts().some((t) => t.includes("Failed to load activities"))).toBe(true));
  });

  it("leaves field errors to the form and toasts other failures", async () => {
    vi.spyOn(apiClient, "listActivities").mockResolvedValue([]);
    const { result } = renderHook(() => useActivities(), { wrapper });
    vi.spyOn(apiClient, "createActivity")
      .mockRejectedValueOnce(new ApiError("Name is required", 400, { name: ["Name is required"] }))
      .mockRejectedValueOnce(new TypeError("Failed to fetch"));
    await act(() => expect(result.current.addActivity({ name: "" })).rejects.toThrow());
    expect(toasts().some((t) => t.includes("Name is required"))).toBe(false);
    await act(() => expect(result.current.addActivity({ name: "x" })).rejects.toThrow());
    expect(toasts().some((t) => t.includes("Failed to fetch"))).toBe(true);
  });

  it("names a soft deletion, and stays quiet when the service asks which deletion", async () => {
    vi.spyOn(apiClient, "listActivities").mockResolvedValue([]);
    const { result } = renderHook(() => useActivities(), { wrapper });
    vi.spyOn(apiClient, "deleteActivity")
      .mockResolvedValueOnce()
      .mockRejectedValueOnce(new ApiError("Has entries", 409, { time_entry_count: 3, tracked_seconds: 60 }));
    await act(() => result.current.deleteActivity(1, "soft"));
    expect(toasts()).toContainEqual(expect.stringContaining("Activity removed (history kept)"));
    await act(() => expect(result.current.deleteActivity(2)).rejects.toThrow());
    expect(toasts().some((t) => t.includes("Has entries"))).toBe(false);
  });

  it("confirms category changes", async () => {
    vi.spyOn(apiClient, "listAreas").mockResolvedValue([]);
    vi.spyOn(apiClient, "createArea").mockResolvedValue({ id: 1, name: "Job", color: "#f00" });
    const { result } = renderHook(() => useAreas(), { wrapper });
    await act(() => result.current.addArea({ name: "Job", color: "#f00" }));
    expect(toasts()).toContainEqual(expect.stringContaining("Area created"));
    expect(result.current.areas).toEqual([{ id: 1, name: "Job", color: "#f00" }]);
  });
});
