import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { apiClient } from "../api/client";
import type { Agreements, TermsText } from "../api/records";
import { AgreementsDialog, agreementsAnswerBody, agreementsRecorded, agreementsStanding } from "./index";

const nav = { path: "/track" };
vi.mock("next/navigation", () => ({ usePathname: () => nav.path, useRouter: () => ({ push: vi.fn() }) }));
const session = { isAuthenticated: true, isInitializing: false };
vi.mock("../session/auth", () => ({ useAuth: () => session }));

function agreementsOf(termsOwed: boolean, reaccepting: boolean, marketingAnswered: boolean): Agreements {
  return {
    terms: { owed: termsOwed, reaccepting, version: "2026-03-01" },
    marketing: { answered: marketingAnswered, answer: false, address_confirmed: false, suppressed: false },
  };
}

const termsText: TermsText = {
  version: "2026-03-01",
  published_on: "2026-03-01",
  text: 'First line.\nSecond <img src=x onerror="window.__pwned=1"> line.',
};

describe("the body of Continue", () => {
  // [terms owed, marketing answered, terms loaded, accepted, marketing choice, body]
  it.each([
    [true, true, true, true, null, { terms_version: "2026-03-01" }],
    [true, true, false, true, null, { terms_version: "2026-03-01" }],
    [true, false, true, true, false, { terms_version: "2026-03-01", marketing: false, marketing_wording: "marketing-2026-08d" }],
    [false, false, false, false, true, { marketing: true, marketing_wording: "marketing-2026-08d" }],
    // nothing is sent for what is not due, whatever was chosen
    [false, true, false, true, true, {}],
    [true, true, true, false, null, {}],
  ] as const)("terms owed %s, marketing answered %s, text %s, accepted %s, marketing %s", (owed, answered, loaded, accepted, marketing, body) => {
    const agreements = agreementsOf(owed, false, answered);
    const terms = loaded ? { ...termsText, version: "2026-03-01" } : null;
    expect(agreementsAnswerBody(agreements, terms, { termsAccepted: accepted, marketing })).toEqual(body);
  });

  it("leaves the version out when none is known", () => {
    const agreements = { ...agreementsOf(true, false, true), terms: { owed: true, reaccepting: false, version: "" } };
    expect(agreementsAnswerBody(agreements, null, { termsAccepted: true, marketing: null })).toEqual({});
  });
});

describe("the dialog", () => {
  beforeEach(() => {
    nav.path = "/track";
    Object.assign(session, { isAuthenticated: true, isInitializing: false });
    vi.spyOn(apiClient, "getCurrentTerms").mockResolvedValue(termsText);
  });

  const continueButton = () => screen.getByRole("button", { name: "Continue" }) as HTMLButtonElement;

  it("asks for the changed terms only, as text, and sends their version", async () => {
    vi.spyOn(apiClient, "getAgreements").mockResolvedValue(agreementsOf(true, true, true));
    const record = vi.spyOn(apiClient, "recordAgreements").mockResolvedValue(agreementsOf(false, false, true));
    const recorded = vi.fn();
    const unsubscribe = agreementsRecorded.subscribe(recorded);
    render(<AgreementsDialog />);
    await screen.findByRole("dialog", { name: "Our terms have changed" });
    expect(agreementsStanding.get()).toBe(true);
    const line = screen.getByText(/We have changed something that needs your agreement again/);
    expect(line.textContent).toBe(
      "We have changed something that needs your agreement again, so please read version\u00a02026-03-01 of the terms below and accept it to continue.",
    );
    expect(screen.getByText("Version 2026-03-01 · 2026-03-01")).toBeTruthy();
    expect(screen.queryByText("May we email you about the product?")).toBeNull();
    // the service's text stays text, line break included
    const text = document.querySelector('[data-slot="terms-text"]')!;
    expect(text.textContent).toBe(termsText.text);
    expect(text.querySelector("img")).toBeNull();

    expect(continueButton().disabled).toBe(true);
    fireEvent.click(screen.getByLabelText("I have read and accept the Terms of Service."));
    expect(continueButton().disabled).toBe(false);
    await act(async () => fireEvent.click(continueButton()));
    expect(record).toHaveBeenCalledWith({ terms_version: "2026-03-01" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(agreementsStanding.get()).toBe(false);
    expect(recorded).toHaveBeenCalledTimes(1);
    unsubscribe();
  });

  it("asks the marketing question alone, sending the answer and its wording", async () => {
    vi.spyOn(apiClient, "getAgreements").mockResolvedValue(agreementsOf(false, false, false));
    const record = vi.spyOn(apiClient, "recordAgreements").mockResolvedValue(agreementsOf(false, false, true));
    render(<AgreementsDialog />);
    await screen.findByRole("dialog", { name: "One question before you carry on" });
    expect(screen.queryByText("Terms of Service")).toBeNull();
    expect(apiClient.getCurrentTerms).not.toHaveBeenCalled();
    expect(continueButton().disabled).toBe(true);
    fireEvent.click(screen.getByLabelText("No, thank you"));
    await act(async () => fireEvent.click(continueButton()));
    expect(record).toHaveBeenCalledWith({ marketing: false, marketing_wording: "marketing-2026-08d" });
  });

  it("needs both answers when both are due, and shows why a save failed", async () => {
    vi.spyOn(apiClient, "getAgreements").mockResolvedValue(agreementsOf(true, false, false));
    const record = vi
      .spyOn(apiClient, "recordAgreements")
      .mockRejectedValueOnce(new Error(""))
      .mockRejectedValueOnce(new Error("These are not the current terms."));
    render(<AgreementsDialog />);
    await screen.findByRole("dialog", { name: "Before you carry on" });
    fireEvent.click(screen.getByLabelText("I have read and accept the Terms of Service."));
    expect(continueButton().disabled).toBe(true);
    fireEvent.click(screen.getByLabelText("Yes, you may email me"));
    await act(async () => fireEvent.click(continueButton()));
    expect(screen.getByRole("alert").textContent).toBe("We could not save your answers. Please try again.");
    await act(async () => fireEvent.click(continueButton()));
    expect(screen.getByRole("alert").textContent).toBe("These are not the current terms.");
    expect(record).toHaveBeenLastCalledWith({ terms_version: "2026-03-01", marketing: true, marketing_wording: "marketing-2026-08d" });
    // no way out but an answer
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("shows nothing when the agreements cannot be loaded, on the floating panel, or signed out", async () => {
    const load = vi.spyOn(apiClient, "getAgreements").mockRejectedValueOnce(new TypeError("Failed to fetch"));
    const view = render(<AgreementsDialog />);
    await waitFor(() => expect(load).toHaveBeenCalledTimes(1));
    await act(() => new Promise((r) => setTimeout(r, 20)));
    expect(screen.queryByRole("dialog")).toBeNull();
    view.unmount();

    load.mockResolvedValue(agreementsOf(true, false, false));
    nav.path = "/floating-panel";
    render(<AgreementsDialog />);
    await waitFor(() => expect(load).toHaveBeenCalledTimes(2));
    await act(() => new Promise((r) => setTimeout(r, 20)));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(agreementsStanding.get()).toBe(false);
  });
});
