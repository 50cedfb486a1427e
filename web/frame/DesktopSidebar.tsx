"use client";
// The fixed icon column along the left edge: the logo, the five main routes, and the switches.
import Link from "next/link";
import { usePathname } from "next/navigation";
import { memo, useCallback, useState, type ComponentType, type ReactNode } from "react";
import {
  ChartColumn,
  Info,
  CloudOff,
  History,
  Hourglass,
  LogOut,
  Moon,
  PictureInPicture2,
  Settings,
  Sun,
  Timer,
  UserRound,
  type LucideProps,
} from "lucide-react";
import { cn } from "@/foundation/cn";
import { useAuth } from "@/foundation/session/auth";
import { useDisplayedOnline } from "@/foundation/connectivity";
import { useThemeSwitch } from "@/foundation/theme/ThemeProvider";
import { usePomodoro, useTimeTracking } from "@/tracking/contexts";
import { useFloatingPanelSetting } from "@/tracking/desktop";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/foundation/ui/tooltip";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { AboutLogo, AboutPanel, useUpdateCheck } from "@/foundation/version";
import { useShowDesktopShell } from "./DesktopAppShell";

export interface SidebarEntry {
  label: string;
  route: string;
  activeOn: readonly string[];
  icon: ComponentType<LucideProps>;
  needsService: boolean;
}

export const SIDEBAR_ENTRIES: readonly SidebarEntry[] = [
  { label: "Track", route: "/track", activeOn: ["/track"], icon: Timer, needsService: false },
  { label: "History", route: "/history", activeOn: ["/history"], icon: History, needsService: true },
  {
    label: "Statistics",
    route: "/statistics",
    activeOn: ["/statistics", "/daily", "/weekly", "/monthly"],
    icon: ChartColumn,
    needsService: true,
  },
  { label: "Settings", route: "/settings", activeOn: ["/settings"], icon: Settings, needsService: false },
  { label: "Profile", route: "/profile", activeOn: ["/profile"], icon: UserRound, needsService: false },
];

export function isEntryActive(entry: SidebarEntry, path: string): boolean {
  return entry.activeOn.some((prefix) => path.startsWith(prefix));
}

const iconButton =
  "relative flex size-10 items-center justify-center rounded-lg text-muted-foreground transition-colors hover:bg-muted hover:text-foreground";

function FloatingPanelSwitch() {
  const { enabled, toggle } = useFloatingPanelSetting();
  const label = enabled ? "Hide the floating panel" : "Show the floating panel";
  return (
    <SideTip label={label}>
      <button
        type="button"
        aria-label={label}
        aria-pressed={enabled}
        data-active={enabled ? "true" : undefined}
        className={cn(iconButton, enabled && "bg-primary/15 text-primary hover:text-primary")}
        onClick={toggle}
      >
        <PictureInPicture2 className="size-5" />
      </button>
    </SideTip>
  );
}

function PulsingDot({ className }: { className: string }) {
  return <span aria-hidden data-slot="pulsing-dot" className={cn("qn-pulse-dot absolute right-1.5 top-1.5 size-2 rounded-full", className)} />;
}

function SideTip({ label, children }: { label: string; children: ReactNode }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent side="right">{label}</TooltipContent>
    </Tooltip>
  );
}

/** The About button, with a blue dot while an update is out, and the About dialog it opens. */
function AboutButton() {
  const { updateAvailable } = useUpdateCheck();
  const [open, setOpen] = useState(false);
  return (
    <>
      <SideTip label={updateAvailable ? "Update available" : "About"}>
        <button type="button" aria-label="About" className={iconButton} onClick={() => setOpen(true)}>
          <Info className="size-5" />
          {updateAvailable && <span aria-hidden data-slot="update-dot" className="absolute right-1.5 top-1.5 size-2 rounded-full bg-blue-500" />}
        </button>
      </SideTip>
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent aria-describedby={undefined}>
          <DialogHeader>
            <DialogTitle className="flex items-center gap-3">
              <AboutLogo />
              Quenlo
            </DialogTitle>
          </DialogHeader>
          <AboutPanel showHeading={false} />
        </DialogContent>
      </Dialog>
    </>
  );
}

export function DesktopSidebar() {
  const show = useShowDesktopShell();
  const path = usePathname() ?? "";
  const online = useDisplayedOnline();
  const { logout, user } = useAuth();
  const { isDark, toggle } = useThemeSwitch();
  const { currentEntry } = useTimeTracking();
  const pomodoro = usePomodoro();
  const signOut = useCallback(() => void logout({ navigate: true }), [logout]);
  if (!show) return null;
  // Drawn again only when what it shows changes, not on every change of the running entry.
  return (
    <SidebarNav
      path={path}
      online={online}
      running={currentEntry !== null}
      pomodoroShown={user?.pomodoro_enabled === true}
      pomodoroActive={pomodoro.isActive}
      togglePomodoro={pomodoro.togglePomodoro}
      isDark={isDark}
      toggleTheme={toggle}
      signOut={signOut}
    />
  );
}

interface SidebarNavProps {
  path: string;
  online: boolean;
  running: boolean;
  pomodoroShown: boolean;
  pomodoroActive: boolean;
  togglePomodoro(): void;
  isDark: boolean;
  toggleTheme(): void;
  signOut(): void;
}

const SidebarNav = memo(function SidebarNav(props: SidebarNavProps) {
  const { path, online, running, isDark } = props;
  return (
    <TooltipProvider delayDuration={300}>
      <nav
        aria-label="Main"
        data-slot="desktop-sidebar"
        className="fixed inset-y-0 left-0 z-40 flex w-14 flex-col items-center gap-1 border-r border-border bg-card py-3"
      >
        <Link href="/track" aria-label="Quenlo" className="mb-3 flex size-10 items-center justify-center">
          <img src="/favicon.svg" alt="" width={28} height={28} className="size-7" />
        </Link>

        {SIDEBAR_ENTRIES.map((entry) => {
          const active = isEntryActive(entry, path);
          const unavailable = entry.needsService && !online;
          const Icon = entry.icon;
          return (
            <SideTip key={entry.route} label={unavailable ? `${entry.label} — not available offline` : entry.label}>
              <Link
                href={entry.route}
                aria-label={entry.label}
                aria-current={active ? "page" : undefined}
                aria-disabled={unavailable ? true : undefined}
                data-active={active ? "true" : undefined}
                className={cn(iconButton, active && "bg-primary/15 text-primary", unavailable && "opacity-40")}
              >
                <Icon className="size-5" strokeWidth={active ? 2.5 : 2} />
                {entry.route === "/track" && running && <PulsingDot className="bg-red-500" />}
                {unavailable && <CloudOff aria-hidden className="absolute bottom-1 right-1 size-3" />}
              </Link>
            </SideTip>
          );
        })}

        <FloatingPanelSwitch />
        {props.pomodoroShown && (
          <SideTip label="Pomodoro">
            <button
              type="button"
              aria-label="Pomodoro"
              data-active={props.pomodoroActive ? "true" : undefined}
              className={cn(iconButton, props.pomodoroActive && "bg-orange-500/15 text-orange-500 hover:text-orange-500")}
              onClick={props.togglePomodoro}
            >
              <Hourglass className="size-5" />
              {props.pomodoroActive && <PulsingDot className="bg-orange-500" />}
            </button>
          </SideTip>
        )}

        <div className="mt-auto flex flex-col items-center gap-1">
          <SideTip label="Theme">
            <button type="button" aria-label="Toggle theme" className={iconButton} onClick={props.toggleTheme}>
              {isDark ? <Sun className="size-5" /> : <Moon className="size-5" />}
            </button>
          </SideTip>
          <AboutButton />
          <SideTip label="Sign Out">
            <button type="button" aria-label="Sign Out" className={iconButton} onClick={props.signOut}>
              <LogOut className="size-5" />
            </button>
          </SideTip>
        </div>
      </nav>
    </TooltipProvider>
  );
});
