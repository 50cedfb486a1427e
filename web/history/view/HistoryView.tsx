"use client";
// The history: the mode (day, week, month, year) and the selected date with their URL, the period
// navigator, and the day timeline or the mode's sections. In the track page's full screen it stays in
// day mode without its header.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useSearchParams } from "next/navigation";
import { firstDayOfWeek } from "@/foundation/format";
import { useAuth } from "@/foundation/session/auth";
import { readLocal, writeLocal } from "@/foundation/storage";
import { useDataStore } from "@/foundation/store/dataStore";
import { hasTagsEnabled, tagFilter } from "@/foundation/tags/pageStores";
import { PageHeader } from "@/foundation/ui/bits";
import { PeriodModeSelector } from "../period/PeriodModeSelector";
import { PeriodNavigator } from "../period/PeriodNavigator";
import { PeriodSections, type PeriodNavigation } from "../lists/PeriodSections";
import { DayTimeline } from "../timeline/DayTimeline";
import {
  chooseDate,
  dateKey,
  fromQuery,
  HISTORY_MODE_KEY,
  historyModes,
  historyUrl,
  inPresentPeriod,
  initialMode,
  parseUrlDate,
  stepPeriod,
  type HistoryMode,
} from "./navigation";
import { useDayData } from "./useDayData";

const DAY_ROLL_MS = 60_000;

/** Whether the root element carries `data-fullscreen` (the track page's full screen sets it). */
function useFullscreenAttribute(): boolean {
  const read = () => typeof document !== "undefined" && document.documentElement.hasAttribute("data-fullscreen");
  const [on, setOn] = useState(read);
  useEffect(() => {
    const root = document.documentElement;
    const observer = new MutationObserver(() => setOn(root.hasAttribute("data-fullscreen")));
    observer.observe(root, { attributes: true, attributeFilter: ["data-fullscreen"] });
    setOn(root.hasAttribute("data-fullscreen"));
    return () => observer.disconnect();
  }, []);
  return on;
}

const currentUrl = () => window.location.pathname + window.location.search;

/** The window's tag filter, while the user has tags on. */
function useShownTagFilter(enabled: boolean) {
  const chosen = useSyncExternalStore(tagFilter.subscribe, tagFilter.selected, tagFilter.selected);
  const match = useSyncExternalStore(tagFilter.subscribe, tagFilter.match, tagFilter.match);
  return useMemo(() => (enabled && chosen.length > 0 ? { chosen, match } : null), [enabled, chosen, match]);
}

export function HistoryView() {
  const params = useSearchParams();
  const fullscreen = useFullscreenAttribute();
  const { user } = useAuth();
  const [mode, setModeState] = useState<HistoryMode>(() => initialMode(params.get("mode"), readLocal(HISTORY_MODE_KEY)));
  const [selectedDate, setSelectedDate] = useState<Date>(() => parseUrlDate(params.get("date")) ?? new Date());
  const [followToday, setFollowToday] = useState(() => params.get("date") === null);
  const [focusEntryId, setFocusEntryId] = useState<number | null>(null);
  const lastPushed = useRef<string | null>(null);
  const shownMode: HistoryMode = fullscreen ? "day" : mode;
  const key = dateKey(selectedDate);

  const setMode = useCallback((next: HistoryMode) => {
    setModeState(next);
    writeLocal(HISTORY_MODE_KEY, next);
  }, []);
  useEffect(() => {
    if (fullscreen && mode !== "day") setMode("day");
  }, [fullscreen, mode, setMode]);

  const push = useCallback((url: string) => {
    lastPushed.current = url;
    if (currentUrl() !== url) window.history.pushState(null, "", url);
  }, []);

  const go = useCallback(
    (step: { date: Date; followToday: boolean; url: string }, nextMode?: HistoryMode) => {
      setSelectedDate(step.date);
      setFollowToday(step.followToday);
      if (nextMode) setMode(nextMode);
      push(step.url);
    },
    [push, setMode],
  );

  // The query changed from outside (back, forward, a link to the page).
  const query = params.toString();
  useEffect(() => {
    const url = currentUrl();
    if (url === lastPushed.current) return;
    lastPushed.current = url;
    const q = new URLSearchParams(query);
    const change = fromQuery({ mode: q.get("mode"), date: q.get("date") }, selectedDate, new Date(), fullscreen);
    if (change.mode) setMode(change.mode);
    if (change.date) {
      setSelectedDate(change.date);
      setFollowToday(q.get("date") === null);
    }
    // only a new query is looked at
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [query]);

  // Following today: past midnight the view moves on to the new day.
  useEffect(() => {
    const roll = () => {
      const now = new Date();
      if (!followToday || dateKey(selectedDate) === dateKey(now)) return;
      setSelectedDate(now);
      push(historyUrl(shownMode, now, now, firstDayOfWeek()));
    };
    roll();
    const timer = setInterval(roll, DAY_ROLL_MS);
    return () => clearInterval(timer);
  }, [followToday, selectedDate, shownMode, push]);

  const data = useDayData(key, shownMode === "day");
  const shownTagFilter = useShownTagFilter(hasTagsEnabled(user));
  const storeLoading = useDataStore((s) => s.isLoadingTimeEntries[key] === true);

  const now = new Date();
  const ws = firstDayOfWeek();
  const present = inPresentPeriod(shownMode, selectedDate, now, ws);
  const step = (dir: "previous" | "next" | "present") => go(stepPeriod(shownMode, selectedDate, dir, new Date(), ws));

  const navigation: PeriodNavigation = useMemo(
    () => ({
      openDay(date, entryId) {
        if (entryId !== undefined) setFocusEntryId(entryId);
        go(chooseDate("day", date, new Date(), firstDayOfWeek()), "day");
      },
      openWeek(date) {
        go({ ...chooseDate("week", date, new Date(), firstDayOfWeek()), followToday: false }, "week");
      },
      openMonth(date) {
        go({ ...chooseDate("month", date, new Date(), firstDayOfWeek()), followToday: false }, "month");
      },
    }),
    [go],
  );
  const onFocusDone = useCallback(() => setFocusEntryId(null), []);

  return (
    <div data-slot="history-view" data-mode={shownMode} className="mx-auto w-full max-w-3xl px-4 pb-10">
      {!fullscreen && (
        <PageHeader
          title="History"
          description="Review and edit your tracked time"
          actions={
            <>
              <PeriodModeSelector
                value={mode}
                modes={historyModes}
                align="end"
                onChange={(next) => {
                  if (fullscreen) return;
                  setMode(next);
                  push(historyUrl(next, selectedDate, new Date(), firstDayOfWeek()));
                }}
              />
              {/* The export of the shown period stands here. */}
            </>
          }
        />
      )}
      <PeriodNavigator
        selectedDate={selectedDate}
        viewMode={shownMode}
        onPrevious={() => step("previous")}
        onNext={() => step("next")}
        isNextDisabled={present}
        isTodayDisabled={present}
        present={now}
        onSelectDate={(date) => go(chooseDate(shownMode, date, new Date(), firstDayOfWeek()))}
      />
      {/* The tag filter bar stands here. */}
      {shownMode === "day" ? (
        <DayTimeline
          dayKey={key}
          data={data}
          storeLoading={storeLoading}
          fullscreen={fullscreen}
          parallelTracking={user?.parallel_tracking_enabled === true}
          tagFilter={shownTagFilter}
          focusEntryId={focusEntryId}
          onFocusDone={onFocusDone}
        />
      ) : (
        <PeriodSections mode={shownMode} selectedDate={selectedDate} now={now} navigation={navigation} />
      )}
    </div>
  );
}
