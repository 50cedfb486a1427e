// Small goal marks of the views: the goal type's glyph with a time-left text, and a met badge.
import type { ReactNode } from "react";
import { Check, Target, TrendingDown, TrendingUp } from "lucide-react";
import type { GoalType } from "@/foundation/api/records";
import { cn } from "@/foundation/cn";
import { goalStatusStyle, goalTypeInfo, type GoalStyleKey } from "./goals";

const glyphs: Record<GoalType, typeof Target> = { minimum: TrendingUp, maximum: TrendingDown, exact: Target };

export function GoalTypeGlyph({ goalType, className }: { goalType: GoalType; className?: string }) {
  const Glyph = glyphs[goalType] ?? Target;
  return <Glyph aria-hidden className={cn("size-3.5 shrink-0", className)} />;
}

export function GoalLeftLabel({ goalType, text, status }: { goalType: GoalType; text: string; status: GoalStyleKey }) {
  return (
    <span className={cn("inline-flex items-center gap-1 text-xs", goalStatusStyle[status].textClass)} title={goalTypeInfo[goalType]?.fullLabel}>
      <GoalTypeGlyph goalType={goalType} />
      {text}
    </span>
  );
}

export function GoalMetBadge({ goalType, children }: { goalType: GoalType; children: ReactNode }) {
  return (
    <span className="inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-xs" style={{ background: goalStatusStyle.success.background }}>
      <GoalTypeGlyph goalType={goalType} />
      {children}
      <Check aria-hidden className="size-3.5" />
    </span>
  );
}
