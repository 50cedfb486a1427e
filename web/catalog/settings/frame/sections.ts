// The sections of the settings area, in display order, and which of them a user sees.
import {
  Bell,
  Code,
  KeyRound,
  LifeBuoy,
  ListTree,
  Monitor,
  Shapes,
  SlidersHorizontal,
  Tag,
  Timer,
  Watch,
  type LucideIcon,
} from "lucide-react";

export type SettingsSectionId =
  | "activities"
  | "categories"
  | "tags"
  | "pomodoro"
  | "notifications"
  | "general"
  | "desktop"
  | "api"
  | "watches"
  | "help"
  | "developer";

/** "always"; "phone": only native phone platforms (never this one); "developer": while developer mode is on. */
export type SectionShown = "always" | "phone" | "developer";

export interface SettingsSection {
  id: SettingsSectionId;
  href: string;
  label: string;
  description: string;
  icon: LucideIcon;
  shown: SectionShown;
}

export const SETTINGS_ROUTE = "/settings";

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  { id: "activities", href: "/settings/activities", label: "Activities", description: "Manage your trackable activities", icon: ListTree, shown: "always" },
  { id: "categories", href: "/settings/categories", label: "Categories", description: "Group activities into categories", icon: Shapes, shown: "always" },
  { id: "tags", href: "/settings/tags", label: "Tags & notes", description: "What you put on a stretch of time", icon: Tag, shown: "always" },
  { id: "pomodoro", href: "/settings/pomodoro", label: "Pomodoro", description: "Focus timer and sounds", icon: Timer, shown: "always" },
  { id: "notifications", href: "/settings/notifications", label: "Notifications", description: "Tracking notification settings", icon: Bell, shown: "phone" },
  { id: "general", href: "/settings/general", label: "General", description: "Appearance and the tracking screen", icon: SlidersHorizontal, shown: "always" },
  { id: "desktop", href: "/settings/desktop", label: "Desktop app", description: "Floating panel, tray and start-up", icon: Monitor, shown: "always" },
  { id: "api", href: "/settings/api", label: "AI & API", description: "AI assistants and your own scripts", icon: KeyRound, shown: "always" },
  { id: "watches", href: "/settings/watches", label: "Smartwatches", description: "Wear OS, Apple Watch and more", icon: Watch, shown: "always" },
  { id: "help", href: "/settings/help", label: "Help & About", description: "Contact, version and the app on other platforms", icon: LifeBuoy, shown: "always" },
  { id: "developer", href: "/settings/developer", label: "Developer", description: "Offline testing & diagnostics", icon: Code, shown: "developer" },
];

export interface SectionContext {
  developerMode: boolean;
  /** Native phone builds only; this program never is one. */
  nativePhone?: boolean;
}

export function shownSections({ developerMode, nativePhone = false }: SectionContext): SettingsSection[] {
  return SETTINGS_SECTIONS.filter(
    (s) => s.shown === "always" || (s.shown === "phone" && nativePhone) || (s.shown === "developer" && developerMode),
  );
}

export function sectionById(id: string): SettingsSection | undefined {
  return SETTINGS_SECTIONS.find((s) => s.id === id);
}

/** From this width on, "/settings" opens the first section instead of listing them. */
export const WIDE_SETTINGS_QUERY = "(min-width: 1024px)";
export const FIRST_SECTION_ROUTE = "/settings/activities";
