// The settings area: its frame and building blocks (used by every section, also the activities one) and
// the section pages.
export { SETTINGS_SECTIONS, shownSections, sectionById, type SettingsSection, type SettingsSectionId } from "./frame/sections";
export { SettingsLayout, SettingsLoading } from "./frame/SettingsLayout";
export { SettingsIndexPage, RedirectPage, PhoneOnlySection } from "./frame/SettingsIndexPage";
export { SettingText, type SettingTextProps } from "./frame/SettingText";
export { CheckboxRow, type CheckboxRowProps } from "./frame/CheckboxRow";
export { useAccountSwitch, useSaveAccountSetting } from "./frame/accountSetting";
export { GeneralSettingsPage } from "./general/GeneralSettingsPage";
export { PomodoroSettingsPage } from "./pomodoro/PomodoroSettingsPage";
export { CategoriesSettingsPage } from "./categories/CategoriesSettingsPage";
export { DesktopSettingsPage } from "./desktop/DesktopSettingsPage";
export { ApiSettingsPage } from "./api/ApiSettingsPage";
export { DeveloperSettingsPage } from "./developer/DeveloperSettingsPage";
export { WatchesSettingsPage } from "./watches/WatchesSettingsPage";
export { HelpSettingsPage } from "./help/HelpSettingsPage";
export { TagsSettingsPage } from "./tags/TagsSettingsPage";
export { keepScreenOnPref } from "./pomodoro/keepScreenOn";
