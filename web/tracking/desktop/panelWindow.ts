// The floating panel's window: opening it where it belongs, closing it, bringing it back onto a monitor,
// and bringing back the main window from it. Every failure is reported to the console and ridden over:
// a panel that cannot open stays closed until the next change runs the controller again.
import {
  availableMonitors,
  createWindow,
  getCurrentWindow,
  getWindow,
  isDesktopShell,
  reportWindowFailure,
  roundPanelCorners as shellRoundCorners,
} from "@/foundation/shell";
import {
  PANEL_CORNER_RADIUS,
  PANEL_LABEL,
  PANEL_MIN_CONTENT_WIDTH,
  PANEL_ROUTE,
  isMacUserAgent,
  isWindowsUserAgent,
  maxPanelContentWidth,
  openingPosition,
  panelInset,
  panelWidth,
  readPanelPosition,
  rescuedPosition,
  rowsHeight,
  savePanelPosition,
  type ScreenArea,
} from "./panelGeometry";

const MOVE_TOLERANCE_PX = 4;

function screenArea(): ScreenArea {
  if (typeof screen === "undefined") return {};
  const s = screen as Screen & { availLeft?: number; availTop?: number };
  return { availLeft: s.availLeft, availTop: s.availTop, availWidth: s.availWidth, availHeight: s.availHeight, width: s.width, height: s.height };
}

/** Shows the panel window, or creates it at its stored place (or the default one) kept on the screen. */
export async function openFloatingPanel(): Promise<void> {
  if (!isDesktopShell()) return;
  const report = reportWindowFailure;
  const existing = await getWindow(PANEL_LABEL).catch(report("look for the floating panel"));
  if (existing) {
    await existing.show().catch(report("show the floating panel"));
    return;
  }
  const mac = isMacUserAgent();
  const area = screenArea();
  const inset = panelInset();
  const width = panelWidth(area.availWidth ?? undefined);
  const height = rowsHeight(1);
  const { x, y } = openingPosition(area, { width, height }, readPanelPosition(), mac);
  const created = await createWindow(PANEL_LABEL, {
    url: "floating-panel.html",
    title: "Quenlo",
    width,
    height,
    minWidth: PANEL_MIN_CONTENT_WIDTH + 2 * inset,
    maxWidth: maxPanelContentWidth(area.availWidth) + 2 * inset,
    minHeight: height,
    x,
    y,
    resizable: true,
    maximizable: false,
    decorations: false,
    transparent: !mac,
    alwaysOnTop: true,
    skipTaskbar: true,
    focus: false,
    shadow: mac,
  });
  if (!created.ok) {
    console.warn(`Window operation failed: create the floating panel: ${created.error}`);
    return;
  }
  const panel = created.window;
  await panel.setAlwaysOnTop(true).catch(report("keep the floating panel above"));
  const at = await panel.outerPosition().catch(report("read the floating panel's position"));
  if (at && (Math.abs(at.x - x) > MOVE_TOLERANCE_PX || Math.abs(at.y - y) > MOVE_TOLERANCE_PX)) {
    await panel.setPosition({ x, y }).catch(report("move the floating panel"));
  }
}

export async function closeFloatingPanel(): Promise<void> {
  if (!isDesktopShell()) return;
  const panel = await getWindow(PANEL_LABEL).catch(reportWindowFailure("look for the floating panel"));
  if (panel) await panel.close().catch(reportWindowFailure("close the floating panel"));
}

/** Moves this window back onto the monitor it overlaps most when no monitor shows enough of it. */
export async function rescuePanelPosition(): Promise<void> {
  if (!isDesktopShell() || isWindowsUserAgent()) return;
  const win = getCurrentWindow();
  const report = reportWindowFailure;
  const [position, size, monitors] = await Promise.all([
    win.outerPosition().catch(report(`read the position of ${win.label}`)),
    win.outerSize().catch(report(`read the size of ${win.label}`)),
    availableMonitors().catch(report("read the monitors")),
  ]);
  if (!position || !size || !monitors) return;
  // The shell reports every rectangle in logical pixels already.
  const mac = isMacUserAgent();
  const rects = monitors.map((m) =>
    mac
      ? { x: m.workArea.position.x, y: m.workArea.position.y, width: m.workArea.size.width, height: m.workArea.size.height }
      : { x: m.position.x, y: m.position.y, width: m.size.width, height: m.size.height },
  );
  const to = rescuedPosition({ ...position, ...size }, rects);
  if (!to) return;
  await win.setPosition(to).catch(report(`move ${win.label} back onto a monitor`));
  savePanelPosition(to.x, to.y);
}

/** Brings "main" forward, or opens it again when it was closed. */
export async function showOrCreateMainWindow(): Promise<void> {
  if (!isDesktopShell()) return;
  const report = reportWindowFailure;
  const main = await getWindow("main").catch(report("look for the main window"));
  if (main) {
    await main.unminimize().catch(report("unminimize the main window"));
    await main.show().catch(report("show the main window"));
    await main.setFocus().catch(report("focus the main window"));
    return;
  }
  const created = await createWindow("main", {
    url: "index.html",
    title: "Quenlo",
    width: 1200,
    height: 800,
    minWidth: 800,
    minHeight: 600,
    center: true,
    resizable: true,
  });
  if (!created.ok) console.warn(`Window operation failed: create the main window: ${created.error}`);
}

export interface PanelShowState {
  desktop: boolean;
  panelWindow: boolean;
  loading: boolean;
  enabled: boolean;
  signedIn: boolean;
  agreementsStanding: boolean;
}

export const shouldShowPanel = (s: PanelShowState) =>
  s.desktop && !s.panelWindow && !s.loading && s.enabled && s.signedIn && !s.agreementsStanding;

export const isPanelPath = (path: string) => path.startsWith(PANEL_ROUTE);

/** Rounded corners are drawn by the shell on macOS only. */
export function roundPanelCorners(): void {
  if (!isDesktopShell() || !isMacUserAgent()) return;
  shellRoundCorners(PANEL_CORNER_RADIUS).catch(reportWindowFailure("round the floating panel's corners"));
}
