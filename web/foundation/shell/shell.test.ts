import { afterEach, describe, expect, it, vi } from "vitest";
import {
  createWindow,
  emitTo,
  getCurrentWindow,
  getWindow,
  installDragRegions,
  invoke,
  isDesktopShell,
  listen,
  once,
  saveDialog,
  startWithOsRefused,
  writeFile,
  WindowHandle,
} from "./index";
import { installFakeShell, type FakeShell } from "./fake";

let fake: FakeShell | undefined;
afterEach(() => {
  fake?.uninstall();
  fake = undefined;
});

const tick = () => new Promise((r) => setTimeout(r, 0));

describe("outside the shell", () => {
  it("is not the desktop shell and every call rejects with a text", async () => {
    expect(isDesktopShell()).toBe(false);
    await expect(invoke("open_url", { url: "x" })).rejects.toBe("not running inside the desktop shell");
    expect(getCurrentWindow().label).toBe("main");
  });
});

describe("commands", () => {
  it("answers own commands and rejects with the shell's text", async () => {
    fake = installFakeShell();
    expect(isDesktopShell()).toBe(true);
    expect(await startWithOsRefused()).toBe(false);
    await expect(invoke("Open_Url")).rejects.toBe("Command Open_Url not found");
    fake.handle("open_url", () => {
      throw "no opener";
    });
    await expect(invoke("open_url", { url: "https://x" })).rejects.toBe("no opener");
  });
});

describe("events", () => {
  it("delivers by target, stops after unlisten and once", async () => {
    fake = installFakeShell("main");
    const any = vi.fn();
    const mine = vi.fn();
    const other = vi.fn();
    const first = vi.fn();
    const stopAny = await listen("tick", (e) => any(e.payload));
    await listen("tick", (e) => mine(e.payload), { target: "main" });
    await listen("tick", (e) => other(e.payload), { target: "floating-panel" });
    await once("tick", (e) => first(e.payload));

    fake.emit("tick", 1, "main");
    fake.emit("tick", 2);
    stopAny();
    await tick();
    fake.emit("tick", 3, "floating-panel");

    expect(any.mock.calls).toEqual([[1], [2]]);
    expect(mine.mock.calls).toEqual([[1], [2]]);
    expect(other.mock.calls).toEqual([[2], [3]]);
    expect(first.mock.calls).toEqual([[1]]);
    expect(fake.listenerCount("tick")).toBe(2);
  });

  it("sends page events through the shell", async () => {
    fake = installFakeShell("main");
    const heard = vi.fn();
    await getCurrentWindow().listen("hello", heard);
    await emitTo("main", "hello", { n: 1 });
    expect(heard).toHaveBeenCalledWith({ n: 1 });
  });
});

describe("windows", () => {
  it("creates a window by label and reports a duplicate as an error outcome", async () => {
    fake = installFakeShell("main");
    const made = await createWindow("floating-panel", { url: "floating-panel.html", width: 348, alwaysOnTop: true });
    expect(made.ok).toBe(true);
    expect(fake.windows.get("floating-panel")?.options).toMatchObject({ label: "floating-panel", width: 348 });
    const again = await createWindow("floating-panel");
    expect(again).toEqual({ ok: false, error: "a window with the label `floating-panel` already exists" });
    expect((await getWindow("floating-panel"))?.label).toBe("floating-panel");
    expect(await getWindow("apple-auth")).toBeNull();
    await expect(new WindowHandle("nowhere").show()).rejects.toBe("window `nowhere` not found");
  });

  it("keeps a window whose close handler prevents, and closes it otherwise", async () => {
    fake = installFakeShell("main");
    const win = getCurrentWindow();
    let keep = true;
    const stop = await win.onCloseRequested((e) => {
      if (keep) e.preventDefault();
    });
    const second = vi.fn();
    await win.onCloseRequested(second);

    expect(await fake.requestClose("main")).toBe(false);
    expect(second).toHaveBeenCalledTimes(1);
    keep = false;
    expect(await fake.requestClose("main")).toBe(true);
    stop();
  });

  it("closes a window nobody watches at once", async () => {
    fake = installFakeShell("main");
    await createWindow("apple-auth");
    expect(await fake.requestClose("apple-auth")).toBe(true);
    expect(fake.windows.has("apple-auth")).toBe(false);
  });

  it("starts a window drag from a drag region only", async () => {
    fake = installFakeShell("floating-panel");
    document.body.innerHTML = `<div data-quenlo-drag-region><span id="in">x</span></div><div data-quenlo-drag-region="false"><span id="off">y</span></div>`;
    const stop = installDragRegions();
    document.getElementById("in")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 1 }));
    document.getElementById("off")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 1 }));
    document.getElementById("in")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 2 }));
    stop();
    await tick();
    expect(fake.calls.map((c) => c.command)).toEqual(["plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"]);
    expect(fake.calls[0].args).toEqual({ label: "floating-panel" });
  });
});

describe("save and write", () => {
  it("writes only a path the save dialog returned, once", async () => {
    fake = installFakeShell("main");
    await expect(writeFile("/tmp/x.csv", "a,b")).rejects.toMatch(/not allowed/);
    fake.saveAnswer = "/tmp/export 1.csv";
    const path = await saveDialog({ defaultPath: "export.csv", filters: [{ name: "Spreadsheet", extensions: ["csv"] }] });
    expect(path).toBe("/tmp/export 1.csv");
    await writeFile(path!, "a,b");
    expect(new TextDecoder().decode(fake.files.get("/tmp/export 1.csv"))).toBe("a,b");
    expect(fake.calls.at(-1)?.options?.headers?.path).toBe("%2Ftmp%2Fexport%201.csv");
    await expect(writeFile(path!, "again")).rejects.toMatch(/not allowed/);
  });
});
