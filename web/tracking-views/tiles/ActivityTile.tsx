"use client";
// One square tile: icon, name, today's (or the period's) time with the live part, the goal of the
// day as a fill rising from the bottom, the time left, and the marks of a running activity.
import { memo, type CSSProperties, type MouseEventHandler, type ReactNode, type TouchEventHandler } from "react";
import type { Activity, GoalType } from "@/foundation/api/records";
import { entityPalette, flagEmoji } from "@/foundation/colors";
import { cn } from "@/foundation/cn";
import { ActivityIcon, iconKind } from "../icons/ActivityIcon";
import { clockText, goalMinutesText, goalProgress, goalRemainingText, goalTargetForDay, type GoalStatus } from "../goals";
import { useTrackedTodayCounter } from "../liveTime";
import { GoalTypeGlyph } from "../GoalLabels";
import "./tiles.css";

export type TileStatus = GoalStatus | "none";

export const tileStatusColours: Record<TileStatus, { fill: string; icon: string; text: string; darkText: string }> = {
  success: { fill: "#22c55e", icon: "#16a34a", text: "#15803d", darkText: "#86efac" },
  warning: { fill: "#eab308", icon: "#ca8a04", text: "#a16207", darkText: "#fde047" },
  danger: { fill: "#ef4444", icon: "#dc2626", text: "#dc2626", darkText: "#fca5a5" },
  none: { fill: "#94a3b8", icon: "#64748b", text: "#475569", darkText: "#94a3b8" },
};

const BUBBLES = [
  { left: "20%", delay: "0s", duration: "2s", size: 3 },
  { left: "50%", delay: "0.5s", duration: "1.8s", size: 2 },
  { left: "75%", delay: "1s", duration: "2.2s", size: 2.5 },
  { left: "35%", delay: "0.3s", duration: "1.9s", size: 2 },
  { left: "60%", delay: "0.8s", duration: "2.1s", size: 2 },
];

const goalTypeWord: Record<GoalType, { word: string; className: string }> = {
  maximum: { word: "max", className: "text-red-500" },
  minimum: { word: "min", className: "text-green-500" },
  exact: { word: "exact", className: "text-amber-500" },
};

export interface TileFigures {
  iconSize: number;
  fillHeight: string;
  fillOpacity: number;
  status: TileStatus;
  target: number | null;
  remaining: string | null;
}

/** What the tile draws for a time, a goal and whether it runs. */
export function tileFigures(opts: {
  activity: Pick<Activity, "goal">;
  seconds: number;
  running: boolean;
  tileSize: number;
  showRemaining: boolean;
  today?: Date;
}): TileFigures {
  const k = opts.tileSize / 100;
  const goal = opts.activity.goal;
  const target = goal ? goalTargetForDay(goal, opts.today ?? new Date()) : null;
  const minutes = opts.seconds / 60;
  const progress = goal && target !== null ? goalProgress(minutes, target, goal.goalType) : null;
  const applies = progress?.applies === true;
  const status: TileStatus = applies ? progress!.status : "none";
  const remaining = opts.showRemaining && goal ? goalRemainingText(minutes, target, goal.goalType) : null;
  const fill = applies ? Math.min(100, progress!.fillPercent) : 0;
  let opacity = applies ? Math.min(0.05 + (0.2 * progress!.progressPercent) / 100, 0.45) : 0.05;
  if (opts.running) opacity = Math.max(opacity, 0.15);
  const percent = opts.running ? Math.max(fill, 20) : fill;
  const smallIcon = applies && opts.seconds > 0 && remaining !== null;
  return {
    iconSize: Math.round((smallIcon ? 26 : 32) * k),
    fillHeight: `calc(${percent}% + 4px)`,
    fillOpacity: opacity,
    status,
    target: applies || target === 0 ? target : null,
    remaining,
  };
}

export interface ActivityTileProps {
  activity: Activity;
  running: boolean;
  /** Start of the tile's own running entry (its today_start_time, else its start_time). */
  runningStart: string | null;
  tileSize: number;
  fullscreen?: boolean;
  reducedAnimations?: boolean;
  discColours: string[];
  dark?: boolean;
  showRemaining?: boolean;
  dragging?: boolean;
  dropTarget?: boolean;
  shift?: { x: number; y: number } | null;
  pressRing?: boolean;
  /** The options menu of the tile, drawn by the page; kept stable so the tile stays memoised. */
  renderOptions?: (activity: Activity, openRequest: number) => ReactNode;
  /** Grows each time the grid asks the tile's menu to open (a touch held and lifted in place). */
  menuRequest?: number;
  onClick?: MouseEventHandler<HTMLDivElement>;
  onTouchStart?: TouchEventHandler<HTMLDivElement>;
  onTouchMove?: TouchEventHandler<HTMLDivElement>;
  onTouchEnd?: TouchEventHandler<HTMLDivElement>;
  dragProps?: Record<string, unknown>;
  style?: CSSProperties;
}

function TileIcon({ activity, size, discColours }: { activity: Activity; size: number; discColours: string[] }) {
  const kind = iconKind(activity.icon);
  if (kind === "none") {
    return <span aria-hidden className="block rounded-full opacity-80" style={{ width: size, height: size, ...entityPalette.fillStyle(discColours) }} />;
  }
  if (kind === "flag") {
    return <span aria-hidden className={flagEmoji.flagClass(flagEmoji.countryCode(activity.icon!)!)} style={{ fontSize: size }} />;
  }
  return <ActivityIcon icon={activity.icon} iconColor={activity.icon_color} size={size} emojiScale={0.75} showFallback={false} />;
}

function ActivityTileView(props: ActivityTileProps) {
  const { activity, running, tileSize: t, fullscreen, reducedAnimations, dark } = props;
  const k = t / 100;
  const seconds = useTrackedTodayCounter(activity.todayTrackedTime, running && props.runningStart ? { start: props.runningStart } : null);
  const f = tileFigures({ activity, seconds, running, tileSize: t, showRemaining: props.showRemaining === true });
  const colours = tileStatusColours[f.status];
  const goal = activity.goal;
  const showsTime = seconds > 0;
  const padding = Math.round(6 * k);
  const ringLength = 4 * (t - 4 - 28) + 2 * Math.PI * 14;
  const goalWord = goal ? goalTypeWord[goal.goalType] : null;

  return (
    <div
      role="button"
      tabIndex={0}
      // The name is on the tile: no native tooltip, which would open over the clock.
      aria-label={activity.name}
      aria-pressed={running}
      data-activity-id={activity.id}
      data-running={running ? "true" : "false"}
      onClick={props.onClick}
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          props.onClick?.(e as never);
        }
      }}
      onTouchStart={props.onTouchStart}
      onTouchMove={props.onTouchMove}
      onTouchEnd={props.onTouchEnd}
      {...props.dragProps}
      className={cn(
        "group relative select-none overflow-hidden rounded-2xl border bg-card shadow-sm outline-none transition-[opacity,transform] focus-visible:ring-2 focus-visible:ring-primary",
        running && "ring-2 ring-red-500",
        props.dropTarget && "ring-2 ring-dashed ring-primary",
        props.shift && "z-10",
      )}
      style={{
        width: t,
        height: t,
        opacity: props.dragging ? 0.4 : 1,
        transform: props.dragging ? "scale(0.9)" : props.shift ? `translate3d(${props.shift.x}px, ${props.shift.y}px, 0)` : undefined,
        ...props.style,
      }}
    >
      <div
        aria-hidden
        className={cn("absolute inset-x-0 bottom-0", running && !reducedAnimations && "tile-wave")}
        style={{ height: f.fillHeight, background: colours.fill, opacity: f.fillOpacity }}
      />
      {running && !reducedAnimations && (
        <div aria-hidden className="pointer-events-none absolute inset-x-0 bottom-0" style={{ height: `max(${f.fillHeight}, 20%)` }}>
          {BUBBLES.map((b, i) => (
            <span
              key={i}
              className="tile-bubble absolute rounded-full"
              style={{
                left: b.left,
                bottom: "10%",
                width: b.size,
                height: b.size,
                background: "rgba(255,255,255,0.7)",
                border: "0.5px solid rgba(255,255,255,0.9)",
                animationDelay: b.delay,
                animationDuration: b.duration,
              }}
            />
          ))}
        </div>
      )}
      <div className="relative flex h-full flex-col items-center justify-center text-center" style={{ padding, gap: Math.round(2 * k) }}>
        {goal && goalWord && f.target !== null && (
          <div className="flex items-center gap-0.5 leading-none" style={{ fontSize: Math.round(10 * k), height: Math.round(14 * k) }}>
            <span>{goalMinutesText(f.target)}</span>
            <span className={cn("font-semibold", goalWord.className)}>{goalWord.word}</span>
            <span className="inline-flex" style={{ width: Math.round(10 * k), height: Math.round(10 * k) }}>
              <GoalTypeGlyph goalType={goal.goalType} className={cn("size-full", goalWord.className, running && "animate-pulse")} />
            </span>
          </div>
        )}
        <span className={cn(running && "drop-shadow-[0_0_6px_rgba(239,68,68,0.5)]")}>
          <TileIcon activity={activity} size={f.iconSize} discColours={props.discColours} />
        </span>
        <span
          className={cn("w-full font-medium leading-tight", showsTime || f.remaining ? "truncate" : "line-clamp-2 break-words hyphens-auto")}
          style={{ fontSize: fullscreen ? 14 : Math.round(14 * k), paddingInline: Math.round(4 * k) }}
        >
          {activity.name}
        </span>
        {showsTime && (
          <span
            data-testid="tile-time"
            className="font-bold tabular-nums leading-none"
            style={{
              fontSize: Math.round(14 * k),
              color: f.status !== "none" ? (dark ? colours.darkText : colours.text) : undefined,
              textShadow: f.status !== "none" && dark ? "0 0 4px rgba(0,0,0,0.4)" : undefined,
            }}
          >
            {clockText(seconds)}
          </span>
        )}
        {f.remaining && (
          <span className="leading-none text-muted-foreground" style={{ fontSize: Math.round(10 * k) }}>
            {f.remaining}
          </span>
        )}
      </div>
      {running && (
        <span aria-hidden className="absolute flex" style={{ left: padding, bottom: padding, width: Math.round(8 * k), height: Math.round(8 * k) }}>
          <span className="absolute inline-flex h-full w-full animate-ping rounded-full bg-red-400 opacity-75" />
          <span className="relative inline-flex h-full w-full rounded-full bg-red-500" />
        </span>
      )}
      {props.pressRing && (
        <svg aria-hidden className="pointer-events-none absolute inset-0" width={t} height={t}>
          <rect
            x={2}
            y={2}
            width={t - 4}
            height={t - 4}
            rx={14}
            fill="none"
            stroke="rgb(59, 130, 246)"
            strokeWidth={3}
            strokeDasharray={ringLength}
            style={{ ["--ring-length" as string]: ringLength, animation: "tile-press-ring 400ms linear forwards" }}
          />
        </svg>
      )}
      {props.renderOptions?.(activity, props.menuRequest ?? 0)}
    </div>
  );
}

export const ActivityTile = memo(ActivityTileView);
