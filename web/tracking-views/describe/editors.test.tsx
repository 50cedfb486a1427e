import { act, fireEvent, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, apiClient } from "@/foundation/api/client";
import type { Tag, UserProfile } from "@/foundation/api/records";
import { setForceOffline } from "@/foundation/connectivity";
import { AuthProvider } from "@/foundation/session/auth";
import { tagStore } from "@/foundation/tags";
import { storeSignedInSession } from "@/foundation/testing/session";
import { EntryTags } from "./EntryTags";
import { NoteBox } from "./NoteBox";
import { TagChooser } from "./TagChooser";
import { useEntryDescribe } from "./useEntryDescribe";

const saveEntryDetails = vi.fn();
vi.mock("@/tracking", async (original) => ({
  ...(await original<typeof import("@/tracking")>()),
  useTimeTracking: () => ({ saveEntryDetails }),
}));
vi.mock("next/navigation", () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn() }) }));

const tag = (id: number, name: string, color = "#10b981"): Tag => ({ id, name, color });
const userTags = [tag(3, "client"), tag(5, "cleaning"), tag(7, "urgent"), tag(9, "work")];
const user = { id: 7, email: "ann@example.com", tags_enabled: true, notes_enabled: true } as UserProfile;

const wrapper = ({ children }: { children: ReactNode }) => <AuthProvider>{children}</AuthProvider>;

beforeEach(() => {
  localStorage.clear();
  tagStore.reset();
  storeSignedInSession(user);
  vi.spyOn(apiClient, "getTags").mockResolvedValue(userTags);
  saveEntryDetails.mockReset();
});
afterEach(() => setForceOffline(false));

/** A note box with its own state, reporting the text and the chosen tags. */
function Note(props: { initialTags?: number[]; maxLength?: number; placeholder?: string }) {
  const [text, setText] = useState("");
  const [ids, setIds] = useState<number[]>(props.initialTags ?? []);
  return (
    <>
      <NoteBox value={text} onChange={setText} tagValue={ids} onTagChange={setIds} tagsEnabled maxLength={props.maxLength} placeholder={props.placeholder} />
      <output data-testid="ids">{ids.join(",")}</output>
    </>
  );
}

const box = () => screen.getByRole("textbox") as HTMLTextAreaElement;
const options = () => screen.queryAllByRole("option").map((o) => o.textContent);

async function shown(ui: ReactNode) {
  render(ui, { wrapper });
  await waitFor(() => expect(tagStore.isLoaded()).toBe(true));
}

describe("NoteBox", () => {
  it("offers the tags named like the # query and takes one with Enter, leaving the text before it", async () => {
    const typist = userEvent.setup();
    await shown(<Note placeholder="What are you working on?" />);
    expect(box().placeholder).toBe("What are you working on? Type # to add a tag");
    await typist.type(box(), "meeting #cl");
    expect(options()).toEqual(["cleaning", "client", "Create “cl”"]);
    // The highlight goes round: down three times comes back to the first, up goes to the last.
    await typist.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}{ArrowUp}");
    expect(screen.getByRole("option", { selected: true }).textContent).toBe("Create “cl”");
    await typist.keyboard("{ArrowUp}{Enter}");
    expect(box().value).toBe("meeting ");
    expect(screen.getByTestId("ids").textContent).toBe("3");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it.each([
    ["a # glued to a word", "email#work", null],
    ["ten tags already", "#x", "That is as many tags as one stretch can carry"],
  ])("opens nothing useful for %s", async (_case, typed, message) => {
    const typist = userEvent.setup();
    await shown(<Note initialTags={[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]} />);
    await typist.type(box(), typed);
    if (message === null) expect(screen.queryByRole("listbox")).toBeNull();
    else expect(within(screen.getByRole("listbox")).getByText(message)).toBeTruthy();
    expect(options()).toEqual([]);
  });

  it("offline offers only known tags and no creation", async () => {
    const typist = userEvent.setup();
    await shown(<Note />);
    act(() => setForceOffline(true));
    await typist.type(box(), "#zzz");
    expect(within(screen.getByRole("listbox")).getByText("Only the tags this device already knows")).toBeTruthy();
    expect(options()).toEqual([]);
  });

  it("opens no hint for pasted text, and Escape closes the hint without reaching a dialog around it", async () => {
    const typist = userEvent.setup();
    const dialogKeys = vi.fn();
    render(
      <div onKeyDown={(e) => dialogKeys(e.key)}>
        <Note />
      </div>,
      { wrapper },
    );
    await waitFor(() => expect(tagStore.isLoaded()).toBe(true));
    box().focus();
    await typist.paste("see #client");
    expect(screen.queryByRole("listbox")).toBeNull();
    await typist.type(box(), " #w");
    expect(options()).toEqual(["work", "Create “w”"]);
    await typist.keyboard("{Escape}");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(dialogKeys).not.toHaveBeenCalledWith("Escape");
  });

  it("makes a new tag from the query and chooses it; a failed creation just closes the hint", async () => {
    const typist = userEvent.setup();
    const create = vi.spyOn(apiClient, "createTag").mockResolvedValueOnce(tag(11, "billable"));
    await shown(<Note />);
    await typist.type(box(), "call #billable");
    await typist.click(screen.getByRole("option", { name: "Create “billable”" }));
    await waitFor(() => expect(screen.getByTestId("ids").textContent).toBe("11"));
    expect(create).toHaveBeenCalledWith("billable", undefined);
    expect(box().value).toBe("call ");
    expect(document.activeElement).toBe(box());

    create.mockRejectedValueOnce(new ApiError("A tag with this name already exists.", 400));
    await typist.type(box(), "#dupe");
    await typist.keyboard("{Enter}");
    await waitFor(() => expect(screen.queryByRole("listbox")).toBeNull());
    expect(screen.getByTestId("ids").textContent).toBe("11");
  });

  it("counts the characters left from fifty before the limit", async () => {
    await shown(<Note maxLength={500} />);
    fireEvent.change(box(), { target: { value: "x".repeat(449) } });
    expect(screen.queryByText(/left$/)).toBeNull();
    fireEvent.change(box(), { target: { value: "x".repeat(450) } });
    expect(screen.getByText("50 left")).toBeTruthy();
    fireEvent.change(box(), { target: { value: "x".repeat(500) } });
    expect(screen.getByText("0 left").className).toContain("text-destructive");
  });
});

describe("TagChooser", () => {
  function Chooser({ initial = [] as number[] }) {
    const [ids, setIds] = useState(initial);
    return (
      <>
        <TagChooser value={ids} onChange={setIds} label="Tags" popoverOnly />
        <output data-testid="ids">{ids.join(",")}</output>
      </>
    );
  }

  it("shows the chosen tags as removable chips and adds, removes and makes tags from its list", async () => {
    const typist = userEvent.setup();
    vi.spyOn(apiClient, "createTag").mockResolvedValueOnce(tag(12, "deep"));
    await shown(<Chooser initial={[7]} />);
    expect(screen.getByText("urgent")).toBeTruthy();
    await typist.click(screen.getByRole("button", { name: "Add or remove tags" }));
    const search = screen.getByRole("textbox", { name: "Find or create a tag" });
    expect(search.getAttribute("maxlength")).toBe("30");
    await typist.type(search, "cl");
    const list = screen.getByRole("group", { name: "Your tags" });
    expect(within(list).getAllByRole("button").map((b) => b.textContent)).toEqual(["cleaning", "client", "Create “cl”"]);
    await typist.click(within(list).getByRole("button", { name: "client" }));
    expect(screen.getByTestId("ids").textContent).toBe("7,3");
    await typist.clear(search);
    await typist.type(search, "deep{Enter}");
    await waitFor(() => expect(screen.getByTestId("ids").textContent).toBe("7,3,12"));
    expect((search as HTMLInputElement).value).toBe("");
    expect(document.activeElement).toBe(search);
    await typist.click(screen.getByRole("button", { name: "Remove urgent" }));
    expect(screen.getByTestId("ids").textContent).toBe("3,12");
  });

  it("reports a failed creation in its list", async () => {
    const typist = userEvent.setup();
    vi.spyOn(apiClient, "createTag").mockRejectedValueOnce(new Error(""));
    await shown(<Chooser initial={[3]} />);
    await typist.click(screen.getByRole("button", { name: "Add or remove tags" }));
    await typist.type(screen.getByRole("textbox", { name: "Find or create a tag" }), "new one{Enter}");
    expect(await screen.findByRole("alert")).toHaveProperty("textContent", "Could not create that tag");
  });

  it("at the limit says so and disables the tags not chosen", async () => {
    const typist = userEvent.setup();
    vi.mocked(apiClient.getTags).mockResolvedValue([...userTags, ...Array.from({ length: 9 }, (_, i) => tag(20 + i, `t${i}`))]);
    await shown(<Chooser initial={[3, 20, 21, 22, 23, 24, 25, 26, 27, 28]} />);
    expect(screen.getByText("10 is the most")).toBeTruthy();
    await typist.click(screen.getByRole("button", { name: "Add or remove tags" }));
    const list = screen.getByRole("group", { name: "Your tags" });
    expect(within(list).getByRole("button", { name: "work" })).toHaveProperty("disabled", true);
    expect(within(list).getByRole("button", { name: "client" })).toHaveProperty("disabled", false);
  });

  it("says what an empty list means", async () => {
    const typist = userEvent.setup();
    vi.mocked(apiClient.getTags).mockResolvedValue([]);
    await shown(<Chooser />);
    await typist.click(screen.getByRole("button", { name: "Add tags" }));
    expect(screen.getByText("No tags yet. Type a word to make one.")).toBeTruthy();
    act(() => setForceOffline(true));
    expect(screen.getByText("You can choose from the tags you already have while offline.")).toBeTruthy();
  });
});

describe("EntryTags", () => {
  const onEntry = [{ tag_id: 1, name: "<b>client</b>", color: "" }];
  it("draws names as text, with the default colour, and nothing without tags", () => {
    const { container, rerender } = render(<EntryTags tags={onEntry} />);
    expect(screen.getByText("<b>client</b>")).toBeTruthy();
    expect(container.querySelector("b")).toBeNull();
    expect((container.querySelector("[aria-hidden]") as HTMLElement).style.backgroundColor).toBe("rgb(59, 130, 246)");
    rerender(<EntryTags tags={onEntry} size="dots" />);
    expect(screen.getByRole("img", { name: "<b>client</b>" })).toBeTruthy();
    rerender(<EntryTags tags={[]} />);
    expect(container.innerHTML).toBe("");
  });
});

describe("useEntryDescribe", () => {
  const running = {
    id: 41,
    activity_id: 2,
    start_time: "2026-03-02T09:00:00.000Z",
    note: "draft",
    note_kept_with_activity: false,
    tags: [{ tag_id: 9, name: "work", color: "#000" }],
    tags_kept_with_activity: false,
  };

  it("sends a blank note with its flag off, and the tags in the list's order", async () => {
    saveEntryDetails.mockResolvedValue({ offline: false });
    const { result } = renderHook(() => useEntryDescribe(running, true, 7), { wrapper });
    await waitFor(() => expect(tagStore.isLoaded()).toBe(true));
    act(() => {
      result.current.setDraftNote("  ");
      result.current.setDraftNoteKept(true);
      result.current.setDraftTags([7, 3]);
      result.current.setDraftTagsKept(true);
    });
    let ok: boolean | undefined;
    await act(async () => {
      ok = await result.current.save();
    });
    expect(ok).toBe(true);
    expect(saveEntryDetails).toHaveBeenCalledWith(
      { ...running },
      {
        note: "",
        noteKept: false,
        tags: [
          { tag_id: 3, name: "client", color: "#10b981" },
          { tag_id: 7, name: "urgent", color: "#10b981" },
        ],
        tagsKept: true,
      },
      7,
    );
    expect(result.current.shownNote).toBe("");
    expect(result.current.shownTags.map((t) => t.tag_id)).toEqual([3, 7]);
  });

  it("keeps the entry's tags when tags are off, and keeps the draft when the save fails", async () => {
    saveEntryDetails.mockRejectedValue(new ApiError("Ensure this field has no more than 500 characters.", 400));
    const { result, rerender } = renderHook(({ entry }) => useEntryDescribe(entry, false, 7), {
      wrapper,
      initialProps: { entry: running },
    });
    act(() => result.current.setDraftNote("new words"));
    let ok: boolean | undefined;
    await act(async () => {
      ok = await result.current.save();
    });
    expect(ok).toBe(false);
    expect(saveEntryDetails.mock.calls[0][1].tags).toEqual(running.tags);
    expect(result.current.draftNote).toBe("new words");
    expect(result.current.shownNote).toBe("draft");

    // A change of the entry elsewhere shows at once; a dirty draft stays until the entry itself changes.
    rerender({ entry: { ...running, note: "from the other window" } });
    expect(result.current.shownNote).toBe("from the other window");
    expect(result.current.draftNote).toBe("new words");
    rerender({ entry: { ...running, id: 42, note: "" } });
    expect(result.current.draftNote).toBe("");
  });
});
