"use client";
// The track page's three list views of the activities: by category, as the tree and from A to Z. A row
// applies the tap rule; its time, goal pill and options menu stand at its right.
import { memo, useCallback, useEffect, useMemo, useState, type CSSProperties, type ReactNode } from "react";
import Link from "next/link";
import { ChevronRight } from "lucide-react";
import type { Activity, Area, TimeEntry } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { readLocal, writeLocal } from "@/foundation/storage";
import { buttonVariants } from "@/foundation/ui/button";
import { useMinWidth } from "@/foundation/ui/hooks";
import { ActivityIcon } from "../icons/ActivityIcon";
import { clockText, compactDuration, goalTargetForDay } from "../goals";
import { useLiveSeconds } from "../liveTime";
import { useActivityTap } from "../track/useActivityTap";
import {
  buildTree,
  categoryStripe,
  groupAlphabetical,
  groupByArea,
  treeIndentSplit,
  treeTimeForm,
  type ListView,
  type TreeNode,
} from "./listModel";
import { AreaTotal, TrackedTodayLabel, goalPillFor } from "./TimeLabels";
import "./lists.css";

export const TREE_COLLAPSED_KEY = "activities-tree-collapsed-nodes";
export const WIDE_LIST_PX = 640;

export interface ActivityListProps {
  activities: Activity[];
  categories: Area[];
  useAreas: boolean;
  /** The options menu of a row, when the page offers one. */
  renderOptions?: (activity: Activity, openRequest: number) => ReactNode;
  /** The user shows the time left to a goal. */
  goalRemaining?: boolean;
}

export function NoActivities() {
  return (
    <div className="flex flex-col items-center gap-3 py-10 text-center text-muted-foreground">
      <p>No activities yet.</p>
      <Link href="/settings/activities" className={buttonVariants({ size: "sm" })}>
        Create Activity
      </Link>
    </div>
  );
}

/** The running entry of each activity (its own, for parallel tracking) and the current entry. */
function useRunning() {
  const { tap, runningEntries } = useActivityTap();
  const byActivity = useMemo(() => new Map(runningEntries.map((e) => [e.activity_id, e])), [runningEntries]);
  const current = runningEntries[0] ?? null;
  const onTap = useCallback(
    (activity: Activity) => {
      if (activity.trackable === false) return;
      tap(activity.id).catch((error) => console.error("Failed to update tracking:", error));
    },
    [tap],
  );
  return { byActivity, current, onTap };
}

const entryStart = (entry: TimeEntry | undefined | null) => (entry ? (entry.today_start_time ?? entry.start_time) : null);

interface RowProps {
  activity: Activity;
  running: TimeEntry | null;
  stripe: string;
  parentName?: string | null;
  onTap(activity: Activity): void;
  renderOptions?: ActivityListProps["renderOptions"];
  className?: string;
  style?: CSSProperties;
  disabled?: boolean;
  /** Drawn before the icon (the tree's chevron or its spacer). */
  lead?: ReactNode;
  /** The time mark at the right; the tracked-today label when absent. */
  time?: ReactNode;
  wide: boolean;
  goalRemaining: boolean;
}

const ActivityRow = memo(function ActivityRow(props: RowProps) {
  const { activity, running, wide } = props;
  const tap = () => !props.disabled && props.onTap(activity);
  return (
    <div
      role="button"
      tabIndex={props.disabled ? -1 : 0}
      aria-disabled={props.disabled || undefined}
      aria-pressed={running !== null}
      data-activity-id={activity.id}
      data-running={running ? "true" : "false"}
      onClick={tap}
      onKeyDown={(e) => {
        if (e.target !== e.currentTarget || (e.key !== "Enter" && e.key !== " ")) return;
        e.preventDefault();
        tap();
      }}
      className={cn(
        "activity-row group relative flex min-h-11 items-center gap-2 rounded-lg py-1.5 pl-3 pr-1 outline-none transition-colors hover:bg-muted/60 focus-visible:ring-2 focus-visible:ring-primary",
        running && "bg-red-500/5",
        props.disabled ? "cursor-default" : "cursor-pointer",
        props.className,
      )}
      style={props.style}
    >
      <span aria-hidden data-testid="category-stripe" className="absolute inset-y-1 left-0 w-[3px] rounded-full" style={{ background: props.stripe }} />
      {props.lead}
      <span className="flex size-6 shrink-0 items-center justify-center">
        <ActivityIcon icon={activity.icon} iconColor={activity.icon_color} size={18} />
      </span>
      <span className="flex min-w-0 flex-1 flex-col">
        {props.parentName && <span className="truncate text-[11px] leading-tight text-muted-foreground/70">{props.parentName}</span>}
        <span className="truncate">{activity.name}</span>
      </span>
      {running && <span aria-hidden className="size-2 shrink-0 animate-pulse rounded-full bg-red-500" />}
      {props.time ?? (
        <TrackedTodayLabel activity={activity} runningStart={entryStart(running)} wide={wide} remainingEnabled={props.goalRemaining} />
      )}
      <span className="activity-row-options flex size-6 shrink-0 items-center justify-center">
        {props.renderOptions?.(activity, 0)}
      </span>
    </div>
  );
});

/** A row of the by-category and A-Z views: the stripe by its view, the tracked-today label. */
function FlatRow({
  activity,
  view,
  useAreas,
  categories,
  running,
  ...rest
}: Pick<RowProps, "activity" | "parentName" | "onTap" | "renderOptions" | "wide" | "goalRemaining"> & {
  view: ListView;
  useAreas: boolean;
  categories: Area[];
  running: ReadonlyMap<number, TimeEntry>;
}) {
  const entry = running.get(activity.id) ?? null;
  return <ActivityRow activity={activity} running={entry} stripe={categoryStripe(activity, categories, { running: entry !== null, useAreas, view })} {...rest} />;
}

export function ActivitiesByArea({ activities, categories, renderOptions, goalRemaining = false }: ActivityListProps) {
  const wide = useMinWidth(WIDE_LIST_PX);
  const { byActivity: running, current, onTap } = useRunning();
  const rowProps = { onTap, renderOptions, wide, goalRemaining };
  const groups = useMemo(() => groupByArea(activities, categories), [activities, categories]);
  const names = useMemo(() => new Map(activities.map((a) => [a.id, a.name])), [activities]);
  if (groups.length === 0) return <NoActivities />;
  return (
    <div className="flex flex-col gap-4" data-view="areas">
      {groups.map(({ area, activities: members }) => {
        const colour = area?.color || "#6b7280";
        return (
          <section key={area?.id ?? "unassigned"} aria-label={area?.name ?? "Unassigned"}>
            <header
              className="mb-1 flex items-center gap-2 rounded-md px-3 py-1.5"
              style={{ background: `linear-gradient(135deg, ${colour}22, transparent)` }}
            >
              <span aria-hidden className="size-2.5 rounded-full" style={{ background: colour }} />
              <h3 className="flex-1 truncate text-xs font-semibold uppercase tracking-wide">{area?.name ?? "Unassigned"}</h3>
              <AreaTotal areaId={area?.id ?? null} activities={members} currentEntry={current} wide={wide} />
            </header>
            {members.map((a) => (
              <FlatRow key={a.id} activity={a} view="areas" useAreas categories={categories} running={running} parentName={a.parent_id != null ? names.get(a.parent_id) : null} {...rowProps} />
            ))}
          </section>
        );
      })}
    </div>
  );
}

export function ActivitiesAlphabetical({ activities, categories, useAreas, renderOptions, goalRemaining = false }: ActivityListProps) {
  const wide = useMinWidth(WIDE_LIST_PX);
  const { byActivity: running, onTap } = useRunning();
  const rowProps = { onTap, renderOptions, wide, goalRemaining };
  const groups = useMemo(() => groupAlphabetical(activities), [activities]);
  if (groups.length === 0) return <NoActivities />;
  return (
    <div className="flex flex-col gap-3" data-view="alphabetical">
      {groups.map(({ letter, activities: members }) => (
        <section key={letter} aria-label={letter}>
          <header className="mb-1 flex items-center gap-2 px-3">
            <h3 className="text-xs font-semibold text-muted-foreground">{letter}</h3>
            <span aria-hidden className="h-px flex-1 bg-border" />
          </header>
          {members.map((a) => (
            <FlatRow key={a.id} activity={a} view="alphabetical" useAreas={useAreas} categories={categories} running={running} {...rowProps} />
          ))}
        </section>
      ))}
    </div>
  );
}

function readCollapsed(): Set<number> {
  try {
    const parsed = JSON.parse(readLocal(TREE_COLLAPSED_KEY) ?? "[]");
    return new Set(Array.isArray(parsed) ? parsed.filter((id): id is number => typeof id === "number") : []);
  } catch {
    return new Set();
  }
}

/** A node's time: its aggregated seconds and, while it holds the current entry, the live part. */
function TreeTime({ node, current, wide, goalRemaining }: { node: TreeNode; current: TimeEntry | null; wide: boolean; goalRemaining: boolean }) {
  const live = useLiveSeconds(entryStart(current), node.active && current !== null);
  const total = node.seconds + (node.active ? live : 0);
  const hasTarget = node.activity.goal ? goalTargetForDay(node.activity.goal) !== null : false;
  const form = treeTimeForm(node.depth, hasTarget, wide);
  if (form === "pill") return goalPillFor(node.activity, total, wide, goalRemaining);
  if (form === "compact") return <span className="shrink-0 text-sm tabular-nums text-muted-foreground">{compactDuration(total)}</span>;
  if (total <= 0) return null;
  return <span className="shrink-0 text-sm tabular-nums text-muted-foreground">{wide ? clockText(total) : compactDuration(total)}</span>;
}

export function ActivitiesTree({ activities, categories, useAreas, renderOptions, goalRemaining = false }: ActivityListProps) {
  const wide = useMinWidth(WIDE_LIST_PX);
  const { byActivity, current, onTap } = useRunning();
  const tree = useMemo(() => buildTree(activities, current?.activity_id ?? null), [activities, current?.activity_id]);
  const [collapsed, setCollapsed] = useState<Set<number>>(() => new Set());
  useEffect(() => setCollapsed(readCollapsed()), []);
  const flip = useCallback((id: number) => {
    setCollapsed((was) => {
      const next = new Set(was);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      writeLocal(TREE_COLLAPSED_KEY, JSON.stringify([...next]));
      return next;
    });
  }, []);
  if (tree.length === 0) return <NoActivities />;

  const level = (nodes: TreeNode[]): ReactNode => {
    const siblingsHaveChildren = nodes.some((n) => n.children.length > 0);
    return nodes.map((node) => {
      const { activity, children, depth } = node;
      const open = !collapsed.has(activity.id);
      const running = byActivity.get(activity.id) ?? null;
      const grouping = activity.trackable === false;
      const lead =
        children.length > 0 ? (
          <button
            type="button"
            aria-expanded={open}
            aria-label={`${open ? "Collapse" : "Expand"} ${activity.name}`}
            onClick={(e) => {
              e.stopPropagation();
              flip(activity.id);
            }}
            className="-ml-1 flex size-6 shrink-0 items-center justify-center rounded text-muted-foreground hover:bg-muted"
          >
            <ChevronRight aria-hidden className={cn("size-4 transition-transform", open && "rotate-90")} />
          </button>
        ) : siblingsHaveChildren ? (
          <span aria-hidden className="-ml-1 w-6 shrink-0" />
        ) : null;
      const narrow = treeIndentSplit(depth + 1, "narrow");
      const wideSplit = treeIndentSplit(depth + 1, "wide");
      return (
        <div key={activity.id} data-depth={depth}>
          <ActivityRow
            activity={activity}
            running={running}
            stripe={categoryStripe(activity, categories, { running: running !== null, useAreas, view: "tree" })}
            onTap={onTap}
            renderOptions={renderOptions}
            disabled={grouping && children.length === 0}
            lead={lead}
            wide={wide}
            goalRemaining={goalRemaining}
            time={<TreeTime node={node} current={current} wide={wide} goalRemaining={goalRemaining} />}
            className={cn(
              depth === 0 && "bg-gradient-to-r from-muted/70 to-transparent font-semibold",
              depth === 1 && cn("text-[13px]", running && "font-semibold"),
              depth >= 2 && "text-[13px] text-foreground/80",
              grouping && children.length > 0 && "text-muted-foreground",
              grouping && children.length === 0 && "opacity-60",
            )}
          />
          {children.length > 0 && open && (
            <div
              className="tree-children border-l-2"
              style={
                {
                  "--tree-margin-narrow": `${narrow.margin}px`,
                  "--tree-padding-narrow": `${narrow.padding}px`,
                  "--tree-margin-wide": `${wideSplit.margin}px`,
                  "--tree-padding-wide": `${wideSplit.padding}px`,
                } as CSSProperties
              }
            >
              {level(children)}
            </div>
          )}
        </div>
      );
    });
  };
  return (
    <div className="flex flex-col" data-view="tree">
      {level(tree)}
    </div>
  );
}

export function ActivityList({ view, ...props }: ActivityListProps & { view: ListView }) {
  if (view === "areas") return <ActivitiesByArea {...props} />;
  if (view === "tree") return <ActivitiesTree {...props} />;
  return <ActivitiesAlphabetical {...props} />;
}
